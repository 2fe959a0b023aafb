#!/usr/bin/env python3
"""Sorts the declined questions of a run.py run by why the reader left them.

usage: tools/answer_quality/declines.py --run DIR [--exe build/Kestrane] [--data DIR]
                                        [--show N]

Reads cards.jsonl of a finished run (its --out folder), asks POST /api/ask/read without a model
for each question that got no card, and puts each into one bucket by what the reading missed:
a complete reading the engine still refused, nothing read at all, or the words it left over
(grouped by the first leftover word, and by a few hint texts). Prints the buckets largest
first with up to --show questions each, and writes declines.jsonl (question, reading, bucket)
into the run folder. Only measures: nothing here changes how questions are read.
"""
import argparse
import collections
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run  # noqa: E402  (the server and sampling helpers of the measuring run)


def load_run(run_dir):
    with open(os.path.join(run_dir, "cards.jsonl"), encoding="utf-8") as f:
        cards = [json.loads(line) for line in f if line.strip()]
    with open(os.path.join(run_dir, "gold.jsonl"), encoding="utf-8") as f:
        gold = {q["id"]: q for q in (json.loads(line) for line in f if line.strip())}
    return cards, gold


def bucket_of(reading):
    """One short name for what the reading missed."""
    parsed = reading.get("parsed") or {}
    if parsed.get("complete"):
        return "complete reading, refused after"
    leftover = [w.lower() for w in parsed.get("leftover") or []]
    choices = parsed.get("choices") or {}
    read_something = any(choices.get(k) for k in ("measures", "groupings", "filters", "columns"))
    if not read_something:
        return "nothing read"
    if not leftover:
        hints = parsed.get("hints") or []
        return "hint: " + (hints[-1][:50] if hints else "(none)")
    return "leftover: " + leftover[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--run", required=True, help="the --out folder of a run.py run")
    parser.add_argument("--exe", default=os.path.join(run.ROOT, "build", "Kestrane"))
    parser.add_argument("--data", default="/work/shared/data/wtq-dev")
    parser.add_argument("--show", type=int, default=3, help="questions shown per bucket")
    args = parser.parse_args()
    cards, gold = load_run(args.run)
    declined = [c for c in cards if c.get("card_status") != "ok"]
    work = tempfile.mkdtemp(prefix="answer-quality-serve-")
    server = run.Server(os.path.abspath(args.exe), work)
    buckets = collections.defaultdict(list)
    words = collections.Counter()
    try:
        sources = {}
        with open(os.path.join(args.run, "declines.jsonl"), "w", encoding="utf-8") as out:
            for card in declined:
                table = gold[card["id"]]["table"]
                if table not in sources:
                    name = os.path.splitext(os.path.basename(table))[0]
                    sources[table] = server.upload(os.path.join(args.data, table), name)
                if sources[table] is None:
                    buckets["table refused"].append(card["question"])
                    continue
                _, reading = server.request("POST", "/api/ask/read", {
                    "question": card["question"], "source_id": sources[table],
                    "use_model": False})
                reading = reading or {}
                bucket = bucket_of(reading)
                buckets[bucket].append(card["question"])
                words.update(w.lower() for w in (reading.get("parsed") or {}).get("leftover")
                             or [])
                out.write(json.dumps({"id": card["id"], "question": card["question"],
                                      "bucket": bucket, "reading": reading.get("parsed")})
                          + "\n")
    finally:
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    print("%d declined" % len(declined))
    for bucket, questions in sorted(buckets.items(), key=lambda item: -len(item[1])):
        print("%4d  %s" % (len(questions), bucket))
        for question in questions[:args.show]:
            print("        " + question)
    print("most common leftover words:")
    print("  " + ", ".join("%s %d" % pair for pair in words.most_common(40)))


if __name__ == "__main__":
    main()
