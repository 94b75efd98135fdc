#!/usr/bin/env python3
"""The script a publisher would otherwise write for the item-search service: standard library
only, one persistent HTTP connection, json.loads, titles de-duplicated. Used as the peer in
bench/report: it asks for the same pages as Corvane (page 1, then up to the smaller of the
page count and --pages) with the same filters, and prints what it collected and how fast.

usage: peer_collector.py --port PORT --cookies TEXT --pages N KEYWORD...
"""
import argparse
import http.client
import json
import sys
import time
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cookies", required=True)
    parser.add_argument("--pages", type=int, default=3)
    parser.add_argument("keywords", nargs="+")
    args = parser.parse_args()

    host = "pub.sandbox.localhost:%d" % args.port
    token = dict(p.strip().split("=", 1) for p in args.cookies.split(";") if "=" in p)["_tb_token_"]
    connection = http.client.HTTPConnection("127.0.0.1", args.port)
    seen, rows, pages = set(), [], 0

    def search(keyword, page):
        query = urllib.parse.urlencode({
            "q": keyword, "startBiz30day": 5, "toPage": page, "startTkRate": 20,
            "startPrice": 30, "endPrice": 888, "auctionTag": "", "perPageSize": 40,
            "shopTag": "", "sortType": 5, "startRatesum": 0,
            "t": int(time.time() * 1000), "_tb_token_": token,
            "_input_charset": "utf-8", "sort": "_totalnum"})
        connection.request("GET", "/items/search.json?" + query,
                           headers={"Host": host, "Cookie": args.cookies})
        answer = json.loads(connection.getresponse().read())
        data = answer.get("data") or {}
        for item in data.get("pageList") or []:
            title = item["title"].replace("<span class=H>", "").replace("</span>", "")
            if title in seen:
                continue
            seen.add(title)
            rows.append((title, item["totalNum"], item["totalFee"], item["zkPrice"],
                         item["tkCommFee"], item["tkRate"], item["auctionUrl"]))
        return int((data.get("paginator") or {}).get("pages") or 0)

    began = time.monotonic()
    for keyword in args.keywords:
        total = search(keyword, 1)
        pages += 1
        for page in range(2, min(total, args.pages) + 1):
            search(keyword, page)
            pages += 1
    seconds = time.monotonic() - began
    print("%d pages %d rows %.3f s" % (pages, len(rows), seconds))


if __name__ == "__main__":
    sys.exit(main())
