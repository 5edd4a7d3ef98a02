#!/usr/bin/env python3
"""Writes a site to publish: a compilation (v1.2) of one site with one page and a static files
folder of N small files spread over ten folders, for the publish figures.

Usage: make_publish_site.py DIR FILES LOCATION USER
DIR/site.vl (site Id 2, page Id 3), DIR/page.htm, DIR/item.htm, DIR/static/.
"""
import os
import sys

from make_content import FIELDS, PAGE_ID, record, page_compilation


def main():
    folder, files, location, user = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    os.makedirs(os.path.join(folder, "static"), exist_ok=True)
    with open(os.path.join(folder, "page.htm"), "w") as f:
        f.write("<html><body>\r\n<!--VLRO:BODY-->\r\n</body></html>\r\n")
    with open(os.path.join(folder, "item.htm"), "w") as f:
        f.write("<p><!--VLRO:f0--></p>")
    for i in range(files):
        sub = os.path.join(folder, "static", f"d{i % 10}")
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"file{i:05d}.txt"), "w") as f:
            f.write(f"static file {i}\n" * 20)
    page = os.path.join(folder, "page.vl")
    with open(page, "wb") as out:
        page_compilation(out, 1, folder)
    records = open(page, "rb").read()
    size = len(record(0, 0, 0))
    result = bytearray()
    for at in range(0, len(records), size):
        chunk = records[at:at + size]
        code = int.from_bytes(chunk[0:4], "little", signed=True)
        rid = int.from_bytes(chunk[4:8], "little", signed=True)
        if rid == 2 and code in (9, 10, 11, 12):
            if code == 9:
                result += record(8, 2, 1, text=os.path.join(folder, "static").encode())
                result += record(9, 2, 1, text=location.encode())
            elif code == 10:
                result += record(10, 2, 1, text=user.encode())
            else:
                result += chunk
            continue
        if code == 9 and rid == PAGE_ID:
            result += record(9, PAGE_ID, 2, text=b"index.html")
            continue
        result += chunk
    with open(os.path.join(folder, "site.vl"), "wb") as out:
        out.write(result)
    os.remove(page)


if __name__ == "__main__":
    main()
