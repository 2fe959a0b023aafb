#!/usr/bin/env python3
"""Measures how well typed questions over uploaded tables are answered without a language model.

usage: tools/answer_quality/run.py [--exe build/Kestrane] [--data DIR] [--sample N] [--seed S]
                                   [--out DIR] [--kind KIND]

Starts `serve` on a temporary data folder, signs the first administrator in, uploads each table
a question needs (once) as a person would, asks the question through POST /api/ask exactly as
the browser does for a typed question, and takes the answer's values from the card. Writes
answers.jsonl ({"id", "answers"}) and cards.jsonl (what came back) into --out, grades them with
the data set's grade.py, and prints the share right by kind together with how many were
declined (no card) and how many were answered wrongly with a card.

The data folder holds questions.jsonl, tables/ and grade.py (see its README). A fixed seed makes
the sample repeatable so that runs before and after a change can be compared.
"""
import argparse
import collections
import http.cookiejar
import json
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
START_SECONDS = 60
ASK_SECONDS = 60


class Server:
    """`serve` on a fresh data folder with the first administrator signed in."""

    def __init__(self, exe, work):
        self.work = work
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        self.base = "http://127.0.0.1:%d" % port
        env = dict(os.environ, KS_DATA_DIR=os.path.join(work, "data"),
                   KS_LISTEN="127.0.0.1:%d" % port, KS_CONFIG=os.path.join(work, "none.env"))
        self.out = open(os.path.join(work, "serve.log"), "wb")
        self.proc = subprocess.Popen([exe, "serve"], env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=subprocess.STDOUT)
        self.jar = http.cookiejar.CookieJar()
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.jar))
        deadline = time.time() + START_SECONDS
        while True:
            try:
                self.opener.open(self.base + "/api/health", timeout=2).read()
                break
            except (urllib.error.URLError, ConnectionError, OSError):
                if self.proc.poll() is not None or time.time() > deadline:
                    raise SystemExit("serve did not start; see " + self.out.name)
                time.sleep(0.1)
        self._sign_in()

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.out.close()

    def request(self, method, path, body=None, headers=None, timeout=ASK_SECONDS):
        """Returns (status, parsed JSON body or None)."""
        all_headers = {"X-KS": "1"}
        all_headers.update(headers or {})
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
            all_headers.setdefault("Content-Type", "application/json")
        req = urllib.request.Request(self.base + path, data=body, method=method,
                                     headers=all_headers)
        try:
            with self.opener.open(req, timeout=timeout) as reply:
                status, text = reply.status, reply.read()
        except urllib.error.HTTPError as error:
            status, text = error.code, error.read()
        try:
            return status, json.loads(text) if text else None
        except ValueError:
            return status, None

    def _sign_in(self):
        with open(os.path.join(self.work, "data", "initial-admin-password.txt")) as f:
            first = f.read().strip()
        self.request("POST", "/api/auth/login", {"username": "admin", "password": first})
        _, legal = self.request("GET", "/api/legal")
        self.request("POST", "/api/legal/accept", {"agree": True, "versions": legal["versions"]})
        self.request("POST", "/api/auth/password", {"current": first, "new": "quality-run-pw-1"})

    def upload(self, path, name):
        """Adds a file as a source; returns its id or None when it was refused."""
        boundary = uuid.uuid4().hex
        with open(path, "rb") as f:
            content = f.read()
        parts = [
            b"--" + boundary.encode(),
            b'Content-Disposition: form-data; name="name"', b"", name.encode(),
            b"--" + boundary.encode(),
            ('Content-Disposition: form-data; name="file"; filename="%s"'
             % os.path.basename(path)).encode(),
            b"Content-Type: text/csv", b"", content,
            b"--" + boundary.encode() + b"--", b"",
        ]
        status, reply = self.request(
            "POST", "/api/files", b"\r\n".join(parts),
            {"Content-Type": "multipart/form-data; boundary=" + boundary})
        if status != 200 or not reply:
            return None
        return reply["source"]["id"]


MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]
WEEKDAYS = ("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday")


def cell_text(value):
    if value is None:
        return ""
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return value if isinstance(value, str) else str(value)


def duration_text(seconds):
    """Seconds as the card writes a time: "57.95", "1:56.42", "2:03:12"."""
    sign = "-" if seconds < 0 else ""
    whole, fraction = divmod(int(abs(seconds) * 10000 + 0.5), 10000)
    fraction = (".%04d" % fraction).rstrip("0").rstrip(".")
    hours, rest = divmod(whole, 3600)
    minutes, secs = divmod(rest, 60)
    if hours:
        return "%s%d:%02d:%02d%s" % (sign, hours, minutes, secs, fraction)
    if minutes:
        return "%s%d:%02d%s" % (sign, minutes, secs, fraction)
    return "%s%d%s" % (sign, secs, fraction)


def gap_from_card(rows, choices):
    """The gap the card states between its two named rows, taken as the choices ask it."""
    top = choices.get("top")
    # Two figures of one row: the first named less the second.
    if not choices.get("groupings") and len(choices.get("measures") or []) == 2:
        if len(rows) != 1 or not isinstance(rows[0], list) or len(rows[0]) != 2:
            return ""
        try:
            first, second = (float(v) for v in rows[0])
        except (TypeError, ValueError):
            return ""
        gap = abs(first - second) if not top else (second - first if top.get("asc") else first - second)
        return cell_text(float(gap))
    figures = {str(row[0]).lower(): row[-1] for row in rows if isinstance(row, list) and row}
    # One figure over two periods: the period named first is the current one.
    names = ["current", "previous"] if choices.get("compare") else next((f["values"] for f in choices.get("filters", []) if f.get("op") == "in"), [])
    if len(names) != 2 or any(str(n).lower() not in figures for n in names):
        return ""
    try:
        first, second = (float(figures[str(n).lower()]) for n in names)
    except (TypeError, ValueError):
        return ""
    gap = abs(first - second) if not top else (second - first if top.get("asc") else first - second)
    return cell_text(float(gap))


EITHER_OUTPUTS = ("more_or_less", "higher_or_lower", "before_or_after", "above_or_below")


def answers_from_card(card):
    """The values a card gives as its answer: the figures of an ungrouped answer or a gap, else the
    labels of its rows (a ranking's winner when it was cut to the top row, a list's first
    column)."""
    rows = card.get("rows") or []
    choices = card.get("choices") or {}
    # The gap between two named rows is the card's figure, not the labels of the two rows.
    if choices.get("output") == "difference":
        return [gap_from_card(rows, choices)]
    # A yes or no opens the headline ("Yes: Japan had 40 Gold, Iran 28.").
    # So does an either-or on two named rows ("After: A had 7 Pos, B 5.").
    output = choices.get("output") or ""
    if output == "yes_no" or output in EITHER_OUTPUTS:
        word = (card.get("headline") or "").split(":")[0]
        words = ("Yes", "No") if output == "yes_no" else [w.capitalize() for w in output.split("_or_")]
        return [word] if word in words else [""]
    # One figure over two periods asked which stands above opens the headline with that period
    # ("2007: Average rate was 2.00 in 2007 and 1.29 in 2017.").
    if output == "comparison" and choices.get("top") and not choices.get("groupings"):
        headline = card.get("headline") or ""
        return [headline.split(":")[0]] if ":" in headline else [""]
    # A share of the rows holds the part and the whole; its answer is the percentage.
    if output == "share" and not choices.get("groupings"):
        by_key = {row[0]: row[-1] for row in rows if isinstance(row, list) and len(row) >= 2}
        part, whole = by_key.get("part"), by_key.get("whole")
        if isinstance(part, (int, float)) and isinstance(whole, (int, float)) and whole:
            return [cell_text(round(100.0 * part / whole, 2))]
    figures_only = bool(choices.get("measures")) and not choices.get("groupings")
    # A weekday or a month is kept as its key (6, 185501); the card shows it named.
    grain = ((choices.get("groupings") or [{}])[0] or {}).get("grain", "")

    def label(value):
        if isinstance(value, int) and grain == "weekday" and 1 <= value <= 7:
            return WEEKDAYS[value - 1]
        if isinstance(value, int) and grain == "month" and 1 <= value % 100 <= 12:
            return f"{value // 100:04d}-{value % 100:02d}-01"
        return value

    # A figure of a column of times is read as the card writes it ("1:22.45", not 82.45).
    units = card.get("units") or []
    timed = figures_only and len(units) == len(card.get("columns") or []) and bool(units) and \
        (units[-1] or {}).get("kind") == "duration"

    # A key of month numbers (Month of 1 to 12) is shown named in the card's table ("August").
    shown = ((card.get("table") or {}).get("rows") or [])

    def month_shown(position, value):
        if not isinstance(value, int) or not 1 <= value <= 12 or position >= len(shown):
            return None
        named = shown[position][0] if isinstance(shown[position], list) and shown[position] else None
        return named if named == MONTHS[value - 1] else None

    def cell(position, row, index):
        values = list(row.values()) if isinstance(row, dict) else list(row)
        if values and timed and isinstance(values[index], (int, float)):
            return duration_text(values[index])
        if values and index == 0 and month_shown(position, values[0]):
            return month_shown(position, values[0])
        return cell_text(label(values[index]) if index == 0 else values[index]) if values else ""

    return [cell(position, row, -1 if figures_only else 0) for position, row in enumerate(rows)]


def sample_questions(data, size, seed, kind):
    with open(os.path.join(data, "questions.jsonl"), encoding="utf-8") as f:
        questions = [json.loads(line) for line in f if line.strip()]
    if kind:
        questions = [q for q in questions if q["kind"] == kind]
    if size and size < len(questions):
        questions = random.Random(seed).sample(questions, size)
    return questions


def ask_all(server, data, questions, out_dir):
    sources = {}
    answers_path = os.path.join(out_dir, "answers.jsonl")
    cards_path = os.path.join(out_dir, "cards.jsonl")
    answered = set()
    with open(answers_path, "w", encoding="utf-8") as answers, \
            open(cards_path, "w", encoding="utf-8") as cards:
        for number, question in enumerate(questions, 1):
            table = question["table"]
            if table not in sources:
                name = os.path.splitext(os.path.basename(table))[0]
                sources[table] = server.upload(os.path.join(data, table), name)
            source_id = sources[table]
            status, card = (0, None)
            if source_id is not None:
                status, card = server.request("POST", "/api/ask", {
                    "question": question["question"], "source_id": source_id,
                    "asked_by": "typed"})
            ok = status == 200 and isinstance(card, dict) and card.get("status") == "ok"
            values = answers_from_card(card) if ok else []
            if ok:
                answered.add(question["id"])
            answers.write(json.dumps({"id": question["id"], "answers": values}) + "\n")
            kept = {"id": question["id"], "question": question["question"], "status": status,
                    "gold": question["answer"], "answers": values}
            if isinstance(card, dict):
                for key in ("headline", "choices", "sql", "status"):
                    if key in card:
                        kept["card_" + key] = card[key]
                error = card.get("error")
                if isinstance(error, dict):
                    kept["error"] = {k: error[k] for k in ("code", "message") if k in error}
            cards.write(json.dumps(kept) + "\n")
            if number % 50 == 0:
                print("asked %d of %d" % (number, len(questions)), file=sys.stderr)
    return answers_path, answered


def report(data, questions, answers_path, answered, out_dir):
    details_path = os.path.join(out_dir, "details.jsonl")
    gold_path = os.path.join(out_dir, "gold.jsonl")
    with open(gold_path, "w", encoding="utf-8") as gold:
        for question in questions:
            gold.write(json.dumps(question) + "\n")
    graded = subprocess.run(
        [sys.executable, os.path.join(data, "grade.py"), answers_path, "--gold", gold_path,
         "--details", details_path], capture_output=True, text=True, check=True)
    verdicts = {}
    with open(details_path, encoding="utf-8") as f:
        for line in f:
            row = json.loads(line)
            verdicts[row["id"]] = bool(row.get("correct"))
    by_kind = collections.defaultdict(lambda: collections.Counter())
    for question in questions:
        tally = by_kind[question["kind"]]
        tally["questions"] += 1
        if verdicts.get(question["id"]):
            tally["right"] += 1
        elif question["id"] in answered:
            tally["wrong"] += 1
        else:
            tally["declined"] += 1
    total = collections.Counter()
    for tally in by_kind.values():
        total.update(tally)
    summary = {"grade": json.loads(graded.stdout), "by_kind": {}}
    print("%-14s %9s %6s %6s %8s %7s" % ("kind", "questions", "right", "wrong", "declined",
                                         "share"))
    for kind, tally in sorted(by_kind.items()) + [("all", total)]:
        share = tally["right"] / tally["questions"] if tally["questions"] else 0.0
        print("%-14s %9d %6d %6d %8d %6.1f%%" % (kind, tally["questions"], tally["right"],
                                                 tally["wrong"], tally["declined"], 100 * share))
        summary["by_kind"][kind] = dict(tally, share=round(share, 4))
    with open(os.path.join(out_dir, "summary.json"), "w", encoding="utf-8") as f:
        json.dump(summary, f, indent=2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "Kestrane"))
    parser.add_argument("--data", default="/work/shared/data/wtq-dev")
    parser.add_argument("--sample", type=int, default=500, help="questions to ask; 0 for all")
    parser.add_argument("--seed", type=int, default=55)
    parser.add_argument("--kind", default="", help="only questions of this kind")
    parser.add_argument("--out", default="", help="where the answers go (default: a new folder)")
    args = parser.parse_args()
    out_dir = args.out or tempfile.mkdtemp(prefix="answer-quality-")
    os.makedirs(out_dir, exist_ok=True)
    questions = sample_questions(args.data, args.sample, args.seed, args.kind)
    work = tempfile.mkdtemp(prefix="answer-quality-serve-")
    server = Server(os.path.abspath(args.exe), work)
    try:
        answers_path, answered = ask_all(server, args.data, questions, out_dir)
    finally:
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    report(args.data, questions, answers_path, answered, out_dir)
    print("answers and cards in " + out_dir)


if __name__ == "__main__":
    main()
