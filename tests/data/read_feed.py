#!/usr/bin/python3
"""Reads a feed file with feedparser, the library many feed readers use, and prints what a
reader sees as JSON: the format, whether the file was well-formed, the feed's title and links,
and per entry its id, title, link, date (UTC, ISO 8601) and HTML text."""
import calendar
import datetime
import json
import sys

import feedparser


def when(parsed):
    if not parsed:
        return None
    moment = datetime.datetime.fromtimestamp(calendar.timegm(parsed), datetime.timezone.utc)
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def html_of(entry):
    if entry.get("content"):
        return entry.content[0].value
    return entry.get("summary", "")


def main(path):
    with open(path, "rb") as file:
        data = file.read()
    feed = feedparser.parse(data)
    result = {
        "version": feed.version,
        "wellFormed": not feed.bozo,
        "problem": str(feed.get("bozo_exception", "")),
        "title": feed.feed.get("title", ""),
        "link": feed.feed.get("link", ""),
        "entries": [
            {
                "id": entry.get("id", ""),
                "title": entry.get("title", ""),
                "link": entry.get("link", ""),
                "date": when(entry.get("published_parsed") or entry.get("updated_parsed")),
                "html": html_of(entry),
            }
            for entry in feed.entries
        ],
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
