// Client-side navigation: pushes a path and asks the page to draw it.
type Renderer = () => void;
let render: Renderer = () => {};

export function onNavigate(renderer: Renderer): void {
  render = renderer;
  window.addEventListener("popstate", () => render());
  // Links marked data-link stay inside the page; modifier clicks open a new tab as usual.
  document.addEventListener("click", (event) => {
    const link = (event.target as Element | null)?.closest?.("a[data-link]") as HTMLAnchorElement | null;
    if (!link || event.defaultPrevented || event.button !== 0) return;
    if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    navigate(link.getAttribute("href") ?? "/");
  });
}

export function navigate(path: string, options: { replace?: boolean; quiet?: boolean } = {}): void {
  if (options.replace) history.replaceState(null, "", path);
  else history.pushState(null, "", path);
  if (!options.quiet) render();
}

// A path of this site to go to after signing in; anything else becomes "/".
export function safeNext(next: string | null): string {
  if (!next || !next.startsWith("/") || next.startsWith("//") || next.startsWith("/\\")) return "/";
  return next;
}
