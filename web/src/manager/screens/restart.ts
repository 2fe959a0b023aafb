// After a restart of the Manager asked from the page: keep asking until it answers again at
// `address` (its own by default), then open the page there.
import { mount, notice } from "../../dom";

const kTries = 120;

export async function waitForManager(root: HTMLElement, address = location.origin): Promise<void> {
  mount(root, notice("info", "The Manager is restarting \u2014 reconnecting\u2026"));
  await new Promise((r) => setTimeout(r, 1500));
  for (let attempt = 0; attempt < kTries; attempt++) {
    try {
      const other = address !== location.origin;
      // Another address answers opaquely: that it answers at all is enough.
      const reply = await fetch(`${address}/manager/health`, { cache: "no-store", mode: other ? "no-cors" : "cors" });
      if (other || reply.status < 500) {
        if (address !== location.origin) location.assign(`${address}${location.pathname}`);
        return;
      }
    } catch {
      // not answering yet
    }
    await new Promise((r) => setTimeout(r, 1500));
  }
  mount(root, notice("error", "The Manager has not come back. Look at the server."));
}
