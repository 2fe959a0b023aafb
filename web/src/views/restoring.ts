// The screen shown while the desktop program restores a backup inside itself. Every request but
// one is answered "restoring" meanwhile, so the screen asks POST /api/desktop/resume with the
// resume token once a second; when the restore is done it keeps a note of the outcome for the
// next page and signs the administrator in again through the fresh link the answer carries,
// landing on the backups page.
import { h, mount, notice } from "../dom";

const kNoteKey = "ks3.restored";
const kPollMs = 1000;
const kGiveUpMs = 5 * 60 * 1000;
const kBackupsPage = "/admin/backups";

interface ResumeAnswer {
  state: "restoring" | "done";
  backup: string;
  before?: string;
  failure?: string;
  link?: string;
}

export interface RestoreNote {
  backup: string;
  at: string;
  before: string;
  failure: string;
}

// The outcome of the last restore, once: the note is removed as it is read.
export function takeRestoreNote(): RestoreNote | null {
  try {
    const text = localStorage.getItem(kNoteKey);
    if (!text) return null;
    localStorage.removeItem(kNoteKey);
    return JSON.parse(text) as RestoreNote;
  } catch {
    return null;
  }
}

function keepNote(answer: ResumeAnswer): void {
  const note: RestoreNote = {
    backup: answer.backup,
    at: new Date().toISOString(),
    before: answer.before ?? "",
    failure: answer.failure ?? "",
  };
  try {
    localStorage.setItem(kNoteKey, JSON.stringify(note));
  } catch {
    // Without storage the next page simply says nothing about the restore.
  }
}

async function ask(token: string): Promise<ResumeAnswer | null> {
  try {
    const reply = await fetch("/api/desktop/resume", {
      method: "POST",
      headers: { "X-KS": "1", "X-Resume": token, Accept: "application/json" },
      credentials: "same-origin",
    });
    if (reply.status !== 200) return null;
    return (await reply.json()) as ResumeAnswer;
  } catch {
    return null; // the program is between its two halves: ask again
  }
}

// Replaces `root` with the restoring screen for `backup` and follows the restore to its end.
export function showRestoring(root: HTMLElement, backup: string, token: string): void {
  const line = h("p", null, `Restoring ${backup}… The app pauses, puts the backup in place and opens it again.`);
  mount(
    root,
    h("section", { class: "panel restoring", "aria-live": "polite" }, h("h2", null, "Restoring a backup"), line),
  );
  const started = Date.now();
  const poll = async (): Promise<void> => {
    const answer = await ask(token);
    if (answer?.state === "done") {
      keepNote(answer);
      if (answer.link) {
        const join = answer.link.includes("?") ? "&" : "?";
        location.assign(`${answer.link}${join}next=${encodeURIComponent(kBackupsPage)}`);
        return;
      }
      mount(
        root,
        notice("error", answer.failure || "The restore has ended, but no sign-in link came: start the app again."),
      );
      return;
    }
    if (Date.now() - started > kGiveUpMs) {
      mount(root, notice("error", "The restore takes long. Wait a little, then reload this page."));
      return;
    }
    window.setTimeout(() => void poll(), kPollMs);
  };
  window.setTimeout(() => void poll(), kPollMs);
}
