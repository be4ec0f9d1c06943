# The tool bars' images: symbolic icons of the Adwaita theme (Debian package
# adwaita-icon-theme) and a few drawn for this program in the same style, as
# SVG so that they stay sharp on any screen scale. Each is built into the
# program's resources twice: as it is and, for pressed states, in the accent
# colour. Resource paths: :/pelk/toolbar/NAME.svg and NAME-active.svg.
set(PELK_ICON_THEME_DIR /usr/share/icons/Adwaita/scalable CACHE PATH
    "Scalable directory of the icon theme the tool bar images come from")
set(own ${CMAKE_CURRENT_SOURCE_DIR}/look/icons)
set(theme ${PELK_ICON_THEME_DIR})
set(toolbar_icons
    "search=${own}/search-library.svg"
    "print=${theme}/actions/document-print-symbolic.svg"
    "hand=${own}/drag-hand.svg"
    "select=${own}/text-select.svg"
    "copy=${theme}/actions/edit-copy-symbolic.svg"
    "find=${theme}/actions/edit-find-symbolic.svg"
    "zoom-in=${theme}/actions/zoom-in-symbolic.svg"
    "zoom-out=${theme}/actions/zoom-out-symbolic.svg"
    "fit-window=${theme}/actions/zoom-fit-best-symbolic.svg"
    "fit-width=${own}/zoom-fit-width.svg"
    "first=${theme}/actions/go-first-symbolic.svg"
    "prev=${theme}/actions/go-previous-symbolic.svg"
    "next=${theme}/actions/go-next-symbolic.svg"
    "last=${theme}/actions/go-last-symbolic.svg"
    "to-page=${theme}/actions/go-jump-symbolic.svg"
    "back=${own}/go-back.svg"
    "forward=${own}/go-forward.svg"
    "close-all=${own}/close-all.svg"
    "help=${theme}/legacy/help-browser-symbolic.svg"
    "about=${theme}/actions/help-about-symbolic.svg")

# Rewrites a generated file only when its content changes, so that a new
# configure run does not rebuild the resources.
function(write_if_changed file content)
    set(old "")
    if(EXISTS "${file}")
        file(READ "${file}" old)
    endif()
    if(NOT old STREQUAL content)
        file(WRITE "${file}" "${content}")
    endif()
endfunction()

set(out ${CMAKE_CURRENT_BINARY_DIR}/toolbar)
set(qrc "<RCC>\n    <qresource prefix=\"/pelk/toolbar\">\n")
foreach(entry IN LISTS toolbar_icons)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" source "${entry}")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Tool bar image ${source} is missing (bash scripts/deps.sh installs it)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    file(READ "${source}" svg)
    string(REGEX REPLACE "#2e3436|#474747|#222222" "#1a5fb4" active "${svg}")
    foreach(variant IN ITEMS "" "-active")
        if(variant STREQUAL "")
            set(content "${svg}")
        else()
            set(content "${active}")
        endif()
        set(file "${out}/${name}${variant}.svg")
        write_if_changed("${file}" "${content}")
        string(APPEND qrc "        <file alias=\"${name}${variant}.svg\">${file}</file>\n")
    endforeach()
endforeach()
string(APPEND qrc "    </qresource>\n</RCC>\n")
set(toolbar_qrc ${out}/toolbar.qrc)
write_if_changed("${toolbar_qrc}" "${qrc}")
target_sources(forms PRIVATE ${toolbar_qrc})
