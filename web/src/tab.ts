// The desktop edition binds each signed-in session to a browser-tab key that every request must
// present in the X-KS-Tab header. The page learns it from the address ("#kst=" after a sign-in
// link) or from the reply header of a sign-in, and keeps it for this tab only.
const kStorageKey = "ks3.tab";
const kKeyPattern = /^[0-9a-f]{64}$/;
const kAliveSeconds = 30;

let tabKey = "";

export function tabKeyNow(): string {
  return tabKey;
}

function keep(key: string): void {
  if (!kKeyPattern.test(key)) return;
  tabKey = key;
  try {
    sessionStorage.setItem(kStorageKey, key);
  } catch {
    // Without storage the key lasts for this page only.
  }
}

// Reads a key from the address (removing it, so it is not bookmarked) or from this tab's storage.
export function loadTabKey(): void {
  try {
    tabKey = sessionStorage.getItem(kStorageKey) ?? "";
  } catch {
    tabKey = "";
  }
  const match = /^#kst=([0-9a-f]{64})$/.exec(location.hash);
  if (match) {
    keep(match[1]);
    history.replaceState(null, "", location.pathname + location.search);
  }
}

// A reply that binds a key (a sign-in) carries it in this header.
export function noteTabHeader(value: string | null): void {
  if (value) keep(value);
}

// Tells the desktop program that this page is open, now and every 30 seconds, and that it
// closes when the browser hides it to unload it.
export function startHeartbeat(): void {
  const ping = () =>
    fetch("/api/desktop/alive", {
      method: "POST",
      headers: { "X-KS": "1", "X-KS-Tab": tabKey },
      credentials: "same-origin",
    }).catch(() => undefined);
  void ping();
  window.setInterval(ping, kAliveSeconds * 1000);
  window.addEventListener("pagehide", () => {
    navigator.sendBeacon(`/api/desktop/alive?bye=1&kst=${encodeURIComponent(tabKey)}`);
  });
}
