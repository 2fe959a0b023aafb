// Upgrade: the run under way or just ended, the package waiting with its upload and schedule,
// the previous program and the history. Asked every 5 seconds, or every 1.5 seconds while a run
// goes, the Manager is busy or it is restarting.
import { h, mount, notice, type Child } from "../../dom";
import { ApiError, errorText, get, request, upload } from "../api";
import { button, bytes, card, confirmDialog, facts, t, table, when } from "../page";
import { poll } from "../poll";
import type { Screen } from "../screen";

interface Staged {
  name: string;
  bytes: number;
  from: string;
  to: string;
  fingerprint: string;
  files: number;
  notes?: string;
  patch_summary?: string;
  scheduled_at?: string;
  scheduled_by?: string;
}

interface Run {
  kind: string;
  from: string;
  to: string;
  state: string;
  started_at: string;
  finished_at?: string;
  steps: { id: string; at: string }[];
  error?: string;
  backup?: string;
  output?: string;
}

interface View {
  version: string;
  release_key?: string;
  max_bytes: number;
  staged: Staged | null;
  run: Run | null;
  busy?: string;
  previous: { version: string; can_go_back: boolean; why?: string; backup?: string } | null;
  writable: boolean;
  program: string;
  history: { at: string; actor: string; action: string; target: string; detail?: { from?: string; to?: string } }[];
  now: string;
}

const kDay = 24 * 3600 * 1000;
const kReconnecting = "The Manager is restarting \u2014 reconnecting\u2026";

function runShown(run: Run | null, now: string): run is Run {
  if (!run) return false;
  if (run.state === "running" || !run.finished_at) return true;
  return new Date(now).getTime() - new Date(run.finished_at).getTime() < kDay;
}

function runCard(run: Run): HTMLElement {
  return card(
    run.kind === "back" ? "Going back" : "Upgrade run",
    facts([
      ["From", run.from],
      ["To", run.to],
      ["State", run.state],
      ["Started", when(run.started_at)],
      ["Finished", when(run.finished_at)],
      ["Backup taken before", run.backup ?? ""],
    ]),
    run.error ? notice("error", run.error) : null,
    h(
      "ol",
      { class: "steps" },
      run.steps.map((s) => h("li", null, `${s.id} (${when(s.at)})`)),
    ),
    run.output ? h("pre", { class: "output" }, run.output) : null,
  );
}

export const upgradeScreen: Screen = {
  path: "/upgrade",
  title: "Upgrade",
  show(root) {
    let view: View | null = null;
    let reconnecting = false;
    const message = h("div", { class: "message" });
    const say = (kind: "error" | "ok" | "info", text: Child) => mount(message, notice(kind, text));
    const act = async (method: string, route: string, body: unknown, question: string, danger = false) => {
      if (!(await confirmDialog(t(question), "Go ahead", { danger }))) return;
      try {
        await request(method, route, body);
        mount(message);
      } catch (error) {
        say("error", errorText(error));
      }
      await refresh();
    };
    // Made once, so that a redraw keeps the chosen file and the upload's progress.
    const file = h("input", { type: "file", accept: ".zip", name: "package" });
    const bar = h("progress", { max: 100, value: 0, hidden: true });
    const percent = h("span", { class: "percent" });
    const send = async () => {
      const chosen = file.files?.[0];
      if (!chosen) return say("error", "Choose the package's .zip file first.");
      if (view && chosen.size > view.max_bytes)
        return say("error", `The package is larger than ${bytes(view.max_bytes)}.`);
      bar.hidden = false;
      uploadButton.disabled = true;
      try {
        await upload(`upgrade/package?name=${encodeURIComponent(chosen.name)}`, chosen, (share) => {
          bar.value = Math.round(share * 100);
          percent.textContent = `${Math.round(share * 100)} %`;
        });
        say("ok", "The package passed its checks and waits.");
      } catch (error) {
        say("error", `The package was refused: ${errorText(error)}`);
      } finally {
        uploadButton.disabled = false;
      }
      await refresh();
    };
    const uploadButton = button("Upload and check", () => void send(), { name: "upload" });
    const packageCard = (v: View): HTMLElement => {
      const s = v.staged;
      const at = h("input", { type: "datetime-local", name: "at" });
      return card(
        "Package",
        h("div", { class: "actions" }, file, uploadButton, bar, percent),
        s
          ? h(
              "div",
              { class: "staged", "data-staged": s.to },
              facts([
                ["Waiting", s.name],
                ["From", s.from],
                ["To", s.to],
                ["Signed with release key", s.fingerprint],
                ["Files checked", String(s.files)],
                ["Size", bytes(s.bytes)],
                ["Patch", s.patch_summary ?? ""],
                ["Scheduled", s.scheduled_at ? `${when(s.scheduled_at)} by ${s.scheduled_by ?? ""}` : ""],
              ]),
              s.notes ? h("pre", { class: "notes" }, s.notes) : null,
              h(
                "div",
                { class: "actions" },
                button(
                  "Upgrade now",
                  () =>
                    void act(
                      "POST",
                      "upgrade/schedule",
                      { at: new Date().toISOString() },
                      `Upgrade {product} to ${s.to} now? It stops for a few minutes.`,
                      true,
                    ),
                ),
                at,
                button("Schedule", () =>
                  at.value
                    ? void act(
                        "POST",
                        "upgrade/schedule",
                        { at: new Date(at.value).toISOString() },
                        `Upgrade {product} to ${s.to} at ${at.value}?`,
                      )
                    : say("error", "Choose a time first."),
                ),
                s.scheduled_at
                  ? button(
                      "Cancel the schedule",
                      () =>
                        void act(
                          "DELETE",
                          "upgrade/schedule",
                          undefined,
                          "Cancel the scheduled upgrade? The package stays.",
                        ),
                    )
                  : null,
                button(
                  "Delete the package",
                  () => void act("DELETE", "upgrade/package", undefined, "Delete the waiting package?", true),
                ),
              ),
            )
          : h("p", { class: "muted" }, "No package waits."),
      );
    };
    const draw = (v: View) => {
      const p = v.previous;
      mount(
        root,
        reconnecting ? notice("info", kReconnecting) : null,
        message,
        !v.writable
          ? notice("error", `The Manager cannot write in the folder of ${v.program}, so it cannot replace the program.`)
          : null,
        v.busy ? notice("info", `The Manager is busy: ${v.busy}.`) : null,
        runShown(v.run, v.now) ? runCard(v.run) : null,
        packageCard(v),
        card(
          "Previous version",
          p
            ? [
                facts([
                  ["Version", p.version],
                  ["Backup a return restores", p.backup ?? ""],
                  ["Note", p.why ?? ""],
                ]),
                h(
                  "div",
                  { class: "actions" },
                  button(
                    "Go back",
                    () =>
                      void act(
                        "POST",
                        "upgrade/back",
                        { confirm: true },
                        `Go back to ${p.version}? The data is restored from the backup taken before the upgrade.`,
                        true,
                      ),
                    { disabled: !p.can_go_back },
                  ),
                  button(
                    "Delete the previous version",
                    () =>
                      void act(
                        "DELETE",
                        "upgrade/previous",
                        undefined,
                        "Delete the previous version? Going back is then impossible.",
                        true,
                      ),
                  ),
                ),
              ]
            : h("p", { class: "muted" }, "There is no previous version."),
        ),
        card(
          "History",
          table(
            ["When", "Who", "What", "From", "To"],
            v.history.map((e) => [when(e.at), e.actor, e.action, e.detail?.from ?? "", e.detail?.to ?? ""]),
          ),
        ),
      );
    };
    const refresh = async () => {
      try {
        view = await get<View>("upgrade");
        reconnecting = false;
        draw(view);
      } catch (error) {
        const gone = error instanceof ApiError && (error.status === 0 || error.status === 502 || error.status === 503);
        if (!gone) return say("error", errorText(error));
        reconnecting = true;
        // The last answer stays in view under the notice, so a chosen file is kept.
        if (view) draw(view);
        else mount(root, notice("info", kReconnecting));
      }
    };
    return poll(refresh, () => (reconnecting || view?.busy || view?.run?.state === "running" ? 1500 : 5000));
  },
};
