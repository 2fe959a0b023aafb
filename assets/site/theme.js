// Applies the light or dark choice the web client keeps, before the page is drawn.
(function () {
  var choice = null;
  try { choice = localStorage.getItem("ks3.theme"); } catch (e) { /* storage switched off */ }
  if (choice === "light" || choice === "dark") document.documentElement.dataset.theme = choice;
})();
