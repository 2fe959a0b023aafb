// Applies the chosen light or dark theme before the page is drawn (same key as the legal pages).
(function () {
  var choice = null;
  try { choice = localStorage.getItem("ks3.theme"); } catch (e) { choice = null; }
  if (choice !== "dark" && choice !== "light") {
    choice = window.matchMedia && window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light";
  }
  document.documentElement.setAttribute("data-theme", choice);
})();
