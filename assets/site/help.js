// Follows later theme changes made in the web client, and runs the search box: the index is
// loaded on first use; "/" focuses the search, arrow keys move, Enter opens, Escape closes.
(function () {
  window.addEventListener("storage", function (event) {
    if (event.key !== "ks3.theme") return;
    if (event.newValue === "light" || event.newValue === "dark") {
      document.documentElement.dataset.theme = event.newValue;
    } else {
      delete document.documentElement.dataset.theme;
    }
  });

  var input = document.getElementById("search");
  var list = document.getElementById("results");
  if (!input || !list) return;
  var index = null;
  var active = -1;

  function load() {
    if (index) return Promise.resolve(index);
    return fetch("search.json").then(function (r) { return r.json(); }).then(function (data) {
      index = data;
      return index;
    });
  }

  function mark(text, words) {
    var out = document.createDocumentFragment();
    var lower = text.toLowerCase();
    var at = 0;
    while (at < text.length) {
      var next = -1, length = 0;
      words.forEach(function (w) {
        var i = lower.indexOf(w, at);
        if (i >= 0 && (next < 0 || i < next)) { next = i; length = w.length; }
      });
      if (next < 0) { out.appendChild(document.createTextNode(text.slice(at))); break; }
      out.appendChild(document.createTextNode(text.slice(at, next)));
      var m = document.createElement("mark");
      m.textContent = text.slice(next, next + length);
      out.appendChild(m);
      at = next + length;
    }
    return out;
  }

  function show() {
    var query = input.value;
    load().then(function (data) {
      var found = KsHelpSearch.search(data, query);
      list.textContent = "";
      active = -1;
      found.forEach(function (hit) {
        var li = document.createElement("li");
        var a = document.createElement("a");
        a.href = hit.href;
        var title = document.createElement("span");
        title.appendChild(mark(hit.heading, hit.words));
        var snippet = document.createElement("span");
        snippet.className = "snippet";
        snippet.appendChild(mark(hit.snippet, hit.words));
        a.appendChild(title);
        a.appendChild(snippet);
        li.appendChild(a);
        list.appendChild(li);
      });
      list.hidden = found.length === 0;
    });
  }

  function move(step) {
    var items = list.querySelectorAll("li");
    if (items.length === 0) return;
    if (active >= 0) items[active].classList.remove("active");
    active = (active + step + items.length) % items.length;
    items[active].classList.add("active");
  }

  input.addEventListener("input", show);
  input.addEventListener("keydown", function (event) {
    if (event.key === "ArrowDown") { move(1); event.preventDefault(); }
    else if (event.key === "ArrowUp") { move(-1); event.preventDefault(); }
    else if (event.key === "Enter") {
      var items = list.querySelectorAll("li a");
      if (items.length) window.location.href = items[Math.max(active, 0)].href;
    } else if (event.key === "Escape") { list.hidden = true; input.blur(); }
  });
  document.addEventListener("keydown", function (event) {
    if (event.key === "/" && document.activeElement !== input) {
      input.focus();
      event.preventDefault();
    }
  });
})();
