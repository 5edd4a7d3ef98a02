#!/usr/bin/env python3
"""Writes a site to publish: a compilation (v1.2) of one site with PAGES pages and a static
files folder of N small files (3 KB each) spread over twenty folders, for the publish figures.

Usage: make_publish_site.py DIR FILES LOCATION USER [PAGES]
DIR/site.vl (site Id 2, pages page00.html ...), DIR/page.htm, DIR/item.htm, DIR/static/.
"""
import os
import sys

from make_content import FIELDS, record

FOLDERS = 20


def page_records(pid, order, folder, upload_name):
    """One page with FIELDS attributes, one item type and one item; ids pid .. pid+FIELDS+2."""
    out = bytearray()
    out += record(2, pid, 2, text=f"Page {order}".encode(), order=order)
    out += record(8, pid, 2, text=os.path.join(folder, "page.htm").encode())
    out += record(9, pid, 2, text=upload_name.encode())
    attributes = list(range(pid + 1, pid + 1 + FIELDS))
    for a, aid in enumerate(attributes):
        out += record(5, aid, pid, text=f"Field {a}".encode(), order=a)
        out += record(13, aid, pid, text=f"f{a}".encode(), order=a)
    type_id = pid + 1 + FIELDS
    out += record(4, type_id, pid, text=b"Row")
    out += record(8, type_id, pid, text=os.path.join(folder, "item.htm").encode())
    out += record(13, type_id, pid)
    for k, aid in enumerate(attributes):
        out += record(6, type_id, pid, number=aid, order=k + 1)
    iid = type_id + 1
    out += record(3, iid, pid, number=type_id, text=b"Item", order=0)
    for a in range(FIELDS):
        out += record(7, iid, pid, text=f"Page {order}, field {a}".encode(), order=a + 1)
    return out


def main():
    folder, files, location, user = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    pages = int(sys.argv[5]) if len(sys.argv) > 5 else 20
    static = os.path.join(folder, "static")
    os.makedirs(static, exist_ok=True)
    with open(os.path.join(folder, "page.htm"), "w") as f:
        f.write("<html><body>\r\n<!--VLRO:BODY-->\r\n</body></html>\r\n")
    with open(os.path.join(folder, "item.htm"), "w") as f:
        f.write("<p><!--VLRO:f0--> <!--VLRO:f1--></p>")
    for i in range(files):
        sub = os.path.join(static, f"d{i % FOLDERS:02d}")
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"file{i:05d}.txt"), "w") as f:
            line = f"static file {i:05d} of the publish figures\n"
            f.write((line * (3072 // len(line) + 1))[:3072])
    out = bytearray()
    out += record(0, 2, 0, text=f"VLRO,1,1,1,{FIELDS},1".encode())
    out += record(0, 1, 0, text=b"Benchmark")
    out += record(1, 2, 1, text=b"Site", order=0)
    out += record(8, 2, 1, text=static.encode())
    out += record(9, 2, 1, text=location.encode())
    out += record(11, 2, 1)
    out += record(12, 2, 1)
    out += record(10, 2, 1, text=user.encode())
    stride = FIELDS + 4
    for p in range(pages):
        out += page_records(3 + p * stride, p, folder, f"page{p:02d}.html")
    with open(os.path.join(folder, "site.vl"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
