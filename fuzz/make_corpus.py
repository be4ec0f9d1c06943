#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from an installation.

usage: make_corpus.py BIN_DIR OUT_DIR

BIN_DIR is an installation with the sample library (build/bin after a
build); its pelk-tool deciphers and decrypts. Writes OUT_DIR/branding,
OUT_DIR/catalogue, OUT_DIR/document and OUT_DIR/help:

- help: the sample pelk.chm, and copies whose LZX control data or reset
  table hold the values that once crashed chmlib (a zero or huge window,
  cache size or reset interval, a bad version, a zero or 2^63 block length);
- branding: the sample fibr.dll as stored, and one whose quoted items are
  crafted to be read as markup: nested tables, an image of /dev/zero, line
  breaks, a file: link;
- document: the plain PDFs of the smallest sample documents;
- catalogue: the sample catalogue cut down to a few rows of every table
  (small pages, so that the fuzzer reaches every page kind quickly), and a
  catalogue with the reader's tables whose schema holds "mydb_autoindex_"
  names on schema leaves filled to the last byte, so that the stored-name
  layer must move cells between pages, and the cut-down sample with names,
  paths and fields crafted like the branding items (direction overrides,
  line breaks, nested tables, a 100,000-character name). All encrypted as
  stored.
"""
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ENCRYPT = os.path.join(HERE, "..", "tests", "storage", "encrypt_catalogue.py")


def tool(bin_dir, *args):
    subprocess.run([os.path.join(bin_dir, "pelk-tool"), *args], check=True)


def password(bin_dir):
    for line in open(os.path.join(bin_dir, "pelk.conf"), encoding="utf-8"):
        key, _, value = line.partition("=")
        if key.strip() == "catalogue_password":
            return value.strip().strip('"')
    sys.exit("no catalogue_password in pelk.conf")


def encrypt(plain, out, bin_dir):
    subprocess.run([sys.executable, ENCRYPT, plain, out, password(bin_dir)], check=True)


def cut_down_sample(bin_dir, work, out):
    """The sample catalogue with a few rows of each table, page size 512."""
    full = os.path.join(work, "sample.db")
    tool(bin_dir, "decrypt-catalogue", os.path.join(bin_dir, "data", "data.dat"), full)
    db = sqlite3.connect(full)
    db.execute("DELETE FROM BookContent WHERE rowid NOT IN "
               "(SELECT rowid FROM BookContent ORDER BY rowid LIMIT 6)")
    db.execute("UPDATE BookContent SET Content = substr(Content, 1, 120)")
    db.execute("DELETE FROM treenode WHERE rowid NOT IN "
               "(SELECT rowid FROM treenode ORDER BY rowid LIMIT 12)")
    db.execute("DELETE FROM books WHERE ID NOT IN (SELECT BookID FROM treenode) AND ID > 2")
    db.execute("UPDATE dbinfo SET picture = substr(picture, 1, 200)")
    db.commit()
    db.execute("PRAGMA page_size = 512")
    db.execute("VACUUM")
    db.close()
    encrypt(full, os.path.join(out, "sample-cut.dat"), bin_dir)


def schema_leaves(db):
    return db.execute("SELECT pageno, unused FROM dbstat "
                      "WHERE name = 'sqlite_schema' AND pagetype = 'leaf'").fetchall()


def original_names_on_full_leaves(bin_dir, work, out):
    """The reader's tables beside tables with UNIQUE columns, their automatic
    indexes stored under the original engine's names, every schema leaf
    filled to its last byte so the longer stock names no longer fit."""
    path = os.path.join(work, "names.db")
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size = 512")
    db.executescript("""
        CREATE TABLE booktypedict (id INTEGER PRIMARY KEY, name TEXT UNIQUE);
        CREATE TABLE books (ID INTEGER PRIMARY KEY, Name TEXT, TypeID INTEGER, Num TEXT UNIQUE,
            BakNum TEXT, AltNum TEXT, ApproveDept TEXT, ChiefDept TEXT, ApproveDate TEXT,
            StartDate TEXT, ChiefUnit TEXT, PartUnit TEXT, Drafters TEXT, Path TEXT,
            DataID INTEGER);
        CREATE TABLE tree (ID INTEGER PRIMARY KEY, Name TEXT UNIQUE);
        CREATE TABLE treenode (ID INTEGER PRIMARY KEY, treeid INTEGER, ParentID INTEGER,
            Name TEXT, BookID INTEGER, PgBegin INTEGER, PgEnd INTEGER, ImageID INTEGER,
            TreeNodeTypeID INTEGER, UNIQUE (treeid, ID));
        CREATE TABLE BookContent (BookID INTEGER, Page INTEGER, Content TEXT,
            PRIMARY KEY (BookID, Page));
        CREATE TABLE dbinfo (picture BLOB);
        INSERT INTO booktypedict VALUES (1, '结构设计');
        INSERT INTO books VALUES (1, '混凝土结构设计规范', 1, 'GB 50010', 'J1', '', '住建部',
            '', '2010-08-18', '2011-07-01', '研究院', '', '张三', '\\books\\1.pdf', 1);
        INSERT INTO tree VALUES (1, '按专业分类');
        INSERT INTO treenode VALUES (1, 1, 0, '结构', 0, 0, 0, 0, 0);
        INSERT INTO treenode VALUES (2, 1, 1, '混凝土结构设计规范', 1, 1, 2, 2, 1);
        INSERT INTO BookContent VALUES (1, 1, '混凝土结构设计 施工');
        INSERT INTO BookContent VALUES (1, 2, '钢筋 混凝土 结构');
        INSERT INTO dbinfo VALUES (x'424d');
    """)
    for table in range(12):
        db.execute(f"CREATE TABLE t_{table} (id INTEGER PRIMARY KEY, code TEXT UNIQUE)")
        db.execute(f"CREATE VIEW v_{table} AS SELECT 1 /*pad{table:05d} {'p' * 60} */ AS one")
    db.commit()
    db.execute("PRAGMA writable_schema = ON")
    db.execute("UPDATE sqlite_master SET name = 'mydb_autoindex_' || substr(name, 18) "
               "WHERE type = 'index' AND name LIKE 'sqlite\\_autoindex\\_%' ESCAPE '\\'")
    db.commit()
    for page_number, unused in schema_leaves(db):
        with open(path, "rb") as f:
            f.seek((page_number - 1) * 512)
            page = f.read(512)
        table = next((t for t in range(12) if f"/*pad{t:05d}".encode() in page), None)
        if table is None:
            continue
        marker = f"/*pad{table:05d}"
        # The record's own lengths may grow with its text: the largest
        # growth that keeps the cells on their page.
        for growth in range(unused, 0, -1):
            leaves = len(schema_leaves(db))
            db.execute(f"UPDATE sqlite_master SET sql = replace(sql, '{marker}', "
                       f"'{marker}{'x' * growth}') WHERE name = 'v_{table}'")
            if len(schema_leaves(db)) == leaves:
                db.commit()
                break
            db.rollback()
    full = [row for row in schema_leaves(db) if row[1] == 0]
    db.close()
    if not full:
        sys.exit("no schema leaf was filled")
    encrypt(path, os.path.join(out, "original-names-full-leaves.dat"), bin_dir)


# Texts that a widget would read as HTML or that would turn a line round.
NESTED_TABLES = "<table><tr><td>" * 40 + "深" + "</td></tr></table>" * 40
ZERO_IMAGE = '<img src="file:///dev/zero">'
RIGHT_TO_LEFT = "\u202e"


def crafted_texts(bin_dir, work, out):
    """The cut-down sample with crafted names, paths and fields."""
    full = os.path.join(work, "crafted.db")
    tool(bin_dir, "decrypt-catalogue", os.path.join(bin_dir, "data", "data.dat"), full)
    db = sqlite3.connect(full)
    db.execute("DELETE FROM BookContent WHERE rowid NOT IN "
               "(SELECT rowid FROM BookContent ORDER BY rowid LIMIT 3)")
    db.execute("DELETE FROM treenode WHERE rowid NOT IN "
               "(SELECT rowid FROM treenode ORDER BY rowid LIMIT 6)")
    db.execute("DELETE FROM books WHERE ID > 2")
    db.execute("UPDATE dbinfo SET picture = substr(picture, 1, 60)")
    db.execute("UPDATE tree SET Name = ? WHERE rowid = (SELECT min(rowid) FROM tree)",
               ("<b>粗</b>&" + NESTED_TABLES,))
    names = [RIGHT_TO_LEFT + "fdp.exe", "甲\r\n【规范编号】：伪造", NESTED_TABLES + ZERO_IMAGE,
             "水" * 5000, "\u2067a\u2069\x85\x00b"]
    rows = [row[0] for row in db.execute("SELECT rowid FROM treenode ORDER BY rowid")]
    for rowid, name in zip(rows, names):
        db.execute("UPDATE treenode SET Name = ? WHERE rowid = ?", (name, rowid))
    db.execute("UPDATE books SET Name = ?, Num = ?, Path = ?, Drafters = ? WHERE ID = 1",
               (RIGHT_TO_LEFT + "fdp.exe", "GB 1\r\n【批  准  部  门】：伪造",
                "\\" + NESTED_TABLES + '<a href="file:///etc/passwd">x</a>', ZERO_IMAGE))
    db.commit()
    db.execute("PRAGMA page_size = 1024")
    db.execute("VACUUM")
    db.close()
    encrypt(full, os.path.join(out, "crafted-texts.dat"), bin_dir)


def documents(bin_dir, out):
    data = os.path.join(bin_dir, "data")
    stored = [os.path.join(root, name) for root, _, names in os.walk(data)
              for name in names if name != "data.dat"]
    for path in sorted(stored, key=os.path.getsize)[:3]:
        name = os.path.splitext(os.path.relpath(path, data))[0].replace(os.sep, "-")
        tool(bin_dir, "decipher", path, os.path.join(out, name + ".pdf"))


def branding(bin_dir, out):
    with open(os.path.join(bin_dir, "fibr.dll"), "rb") as f:
        stored = f.read()
    with open(os.path.join(out, "fibr.dll"), "wb") as f:
        f.write(stored)
    items = ["<b>粗</b>\r\n" + NESTED_TABLES, NESTED_TABLES, ZERO_IMAGE, "<b>粗</b>",
             "file:///etc/passwd"]
    plain = os.path.join(out, "crafted.plain")
    with open(plain, "wb") as f:
        f.write(b" ".join(b'"' + item.replace('"', '""').encode("gbk") + b'"' for item in items))
    tool(bin_dir, "encipher", plain, os.path.join(out, "crafted-fibr.dll"))
    os.remove(plain)


def reset_table_at(chm):
    """The LZX reset table: version 2, a count, entry size 8, offset 0x28."""
    at = chm.find(struct.pack("<II", 8, 0x28))
    while at >= 8:
        if struct.unpack_from("<I", chm, at - 8)[0] == 2:
            return at - 8
        at = chm.find(struct.pack("<II", 8, 0x28), at + 1)
    sys.exit("no LZX reset table in pelk.chm")


def help_files(bin_dir, out):
    with open(os.path.join(bin_dir, "pelk.chm"), "rb") as f:
        chm = f.read()
    with open(os.path.join(out, "pelk.chm"), "wb") as f:
        f.write(chm)
    lzxc = chm.find(b"LZXC")
    table = reset_table_at(chm)
    crafted = {
        "lzx-version-bad": (lzxc + 4, "<I", 7),
        "lzx-reset-interval-zero": (lzxc + 8, "<I", 0),
        "lzx-window-zero": (lzxc + 12, "<I", 0),
        "lzx-window-huge": (lzxc + 12, "<I", 0xFFFFFFFF),
        "lzx-cache-size-zero": (lzxc + 16, "<I", 0),
        "lzx-cache-size-huge": (lzxc + 16, "<I", 0xFFFFFFFF),
        "reset-table-version-bad": (table, "<I", 9),
        "block-length-zero": (table + 32, "<Q", 0),
        "block-length-2-63": (table + 32, "<Q", 1 << 63),
        "uncompressed-length-huge": (table + 16, "<Q", (1 << 64) - 1),
    }
    for name, (at, layout, value) in crafted.items():
        data = bytearray(chm)
        struct.pack_into(layout, data, at, value)
        with open(os.path.join(out, "crafted-" + name + ".chm"), "wb") as f:
            f.write(data)


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    for target in ("branding", "catalogue", "document", "help"):
        os.makedirs(os.path.join(out_dir, target), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        cut_down_sample(bin_dir, work, os.path.join(out_dir, "catalogue"))
        original_names_on_full_leaves(bin_dir, work, os.path.join(out_dir, "catalogue"))
        crafted_texts(bin_dir, work, os.path.join(out_dir, "catalogue"))
    documents(bin_dir, os.path.join(out_dir, "document"))
    branding(bin_dir, os.path.join(out_dir, "branding"))
    help_files(bin_dir, os.path.join(out_dir, "help"))


if __name__ == "__main__":
    main()
