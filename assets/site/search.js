// Ranks the sections of the help index that hold every word of a query.
var KsHelpSearch = (function () {
  var kMaxResults = 20;

  function words(query) {
    var seen = {};
    var out = [];
    query.toLowerCase().split(/\s+/).forEach(function (w) {
      w = w.replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");
      if (w && !seen[w]) { seen[w] = true; out.push(w); }
    });
    return out;
  }

  function atWordStart(text, word) {
    var i = text.indexOf(word);
    while (i >= 0) {
      if (i === 0 || !/[\p{L}\p{N}]/u.test(text[i - 1])) return true;
      i = text.indexOf(word, i + 1);
    }
    return false;
  }

  function count(text, word) {
    var n = 0, i = text.indexOf(word);
    while (i >= 0 && n < 5) { n++; i = text.indexOf(word, i + word.length); }
    return n;
  }

  function snippet(text, query, list) {
    var lower = text.toLowerCase();
    var phrase = list.join(" ");
    var at = list.length > 1 ? lower.indexOf(phrase) : -1;
    if (at < 0) {
      list.forEach(function (w) {
        var i = lower.indexOf(w);
        if (i >= 0 && (at < 0 || i < at)) at = i;
      });
    }
    if (at < 0) at = 0;
    var start = Math.max(0, at - 50);
    if (start > 0) { var blank = text.indexOf(" ", start); if (blank >= 0 && blank < at) start = blank + 1; }
    var end = Math.min(text.length, start + 160);
    if (end < text.length) { var last = text.lastIndexOf(" ", end); if (last > at) end = last; }
    return (start > 0 ? "…" : "") + text.slice(start, end) + (end < text.length ? "…" : "");
  }

  function search(index, query) {
    var list = words(query);
    if (list.length === 0) return [];
    var phrase = list.join(" ");
    var hits = [];
    index.sections.forEach(function (section, order) {
      var guide = index.guides[section[0]];
      var heading = section[2].toLowerCase(), text = section[3].toLowerCase(), title = guide.t.toLowerCase();
      var score = 0;
      for (var k = 0; k < list.length; k++) {
        var w = list[k];
        if (heading.indexOf(w) < 0 && text.indexOf(w) < 0 && title.indexOf(w) < 0) return;
        if (atWordStart(heading, w)) score += 14; else if (heading.indexOf(w) >= 0) score += 8;
        score += count(text, w);
        if (title.indexOf(w) >= 0) score += 2;
      }
      if (heading === phrase) score += 12;
      if (list.length > 1) {
        if (heading.indexOf(phrase) >= 0) score += 20; else if (text.indexOf(phrase) >= 0) score += 6;
      }
      hits.push({
        score: score, order: order, words: list, heading: section[2],
        href: guide.f + (section[1] ? "#" + section[1] : ""),
        snippet: snippet(section[3], query, list),
      });
    });
    hits.sort(function (a, b) { return b.score - a.score || a.order - b.order; });
    return hits.slice(0, kMaxResults);
  }

  return { search: search, words: words };
})();
