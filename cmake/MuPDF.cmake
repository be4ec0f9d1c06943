# Debian ships MuPDF as static libraries whose pkg-config file declares too
# little: the third-party libraries it was built against must be named here.
# This is the one place that knows how to link it; everything else links
# the imported target pelk::mupdf.
pkg_check_modules(MUPDF REQUIRED mupdf)
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET
    harfbuzz freetype2 libopenjp2 jbig2dec zlib libpng libbrotlidec)
find_library(MUJS_LIB mujs REQUIRED)
find_library(GUMBO_LIB gumbo REQUIRED)
find_library(JPEG_LIB jpeg REQUIRED)

add_library(pelk_mupdf INTERFACE)
add_library(pelk::mupdf ALIAS pelk_mupdf)
target_include_directories(pelk_mupdf INTERFACE ${MUPDF_INCLUDE_DIRS})
target_link_directories(pelk_mupdf INTERFACE ${MUPDF_LIBRARY_DIRS})
target_link_libraries(pelk_mupdf INTERFACE
    mupdf mupdf-third ${MUJS_LIB} ${GUMBO_LIB} ${JPEG_LIB}
    PkgConfig::MUPDF_DEPS m)
