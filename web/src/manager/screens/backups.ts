// Backups: back up now, download (after a warning: a backup holds the vault key), restore with
// a tick box, delete, and the copies a restore set aside.
import { h, mount, notice } from "../../dom";
import { apiLink, errorText, get, request } from "../api";
import { button, bytes, card, confirmDialog, facts, t, table, when } from "../page";
import type { Screen } from "../screen";

interface Backup {
  name: string;
  created_at: string;
  kind?: string;
  reason?: string;
  damaged?: boolean;
  bytes: number;
  version: string;
}

interface View {
  every_hours: number;
  keep: number;
  dir: string;
  busy?: string;
  backups: Backup[];
  restore_copies: { name: string; path: string; created_at: string; bytes: number }[];
}

const kVaultWarning =
  "A download holds the vault key: whoever has the file can read every secret stored in {product}. Keep it where only administrators can reach it.";

// Downloads only after the reader has confirmed that the file holds the vault key.
async function download(name: string): Promise<void> {
  if (!(await confirmDialog(t(kVaultWarning), "Download"))) return;
  location.assign(apiLink(`backups/${encodeURIComponent(name)}/download`));
}

export const backupsScreen: Screen = {
  path: "/backups",
  title: "Backups",
  show(root) {
    const message = h("div", { class: "message" });
    const run = async (method: string, route: string, body?: unknown, done = "") => {
      try {
        await request(method, route, body);
        mount(message, done ? notice("ok", done) : null);
      } catch (error) {
        mount(message, notice("error", errorText(error)));
      }
      await load();
    };
    const restore = async (b: Backup) => {
      const tick = h("input", { type: "checkbox", name: "understood" });
      const extra = h(
        "label",
        null,
        tick,
        t(`I understand that everything in {product} since ${when(b.created_at)} is replaced.`),
      );
      if (
        !(await confirmDialog(
          t(`Restore the backup ${b.name}? {product} stops while the data is put back.`),
          "Restore",
          { danger: true, extra, ready: () => tick.checked },
        ))
      )
        return;
      await run(
        "POST",
        `backups/${encodeURIComponent(b.name)}/restore`,
        { confirm: b.name },
        "The backup was restored.",
      );
    };
    const remove = async (route: string, name: string) => {
      if (await confirmDialog(`Delete ${name}?`, "Delete", { danger: true })) await run("DELETE", route);
    };
    const load = async () => {
      let v: View;
      try {
        v = await get<View>("backups");
      } catch (error) {
        mount(root, notice("error", errorText(error)));
        return;
      }
      mount(
        root,
        card(
          "Backups",
          facts([
            ["Automatic backups", v.every_hours ? `every ${v.every_hours} hours` : "off"],
            ["Kept", String(v.keep)],
            ["Folder", v.dir],
          ]),
          v.busy ? notice("info", `The Manager is busy: ${v.busy}.`) : null,
          h(
            "div",
            { class: "actions" },
            button("Back up now", () => void run("POST", "backups", {}, "The backup was made."), {
              class: "primary",
              disabled: Boolean(v.busy),
            }),
          ),
          h("p", { class: "warning" }, t(kVaultWarning)),
          message,
          table(
            ["When", "Kind", "Size", "Version", ""],
            v.backups.map((b, index) => [
              when(b.created_at),
              [b.kind ?? b.reason ?? "", b.damaged ? h("span", { class: "tag bad" }, "damaged") : ""],
              bytes(b.bytes),
              b.version,
              h(
                "div",
                { class: "actions" },
                button("Download", () => void download(b.name), { name: "download" }),
                button("Restore", () => void restore(b), { disabled: Boolean(b.damaged) }),
                index === 0
                  ? null
                  : button("Delete", () => void remove(`backups/${encodeURIComponent(b.name)}`, b.name), {
                      class: "danger",
                    }),
              ),
            ]),
          ),
        ),
        v.restore_copies.length > 0
          ? card(
              "Copies set aside by a restore",
              table(
                ["When", "Where", "Size", ""],
                v.restore_copies.map((c) => [
                  when(c.created_at),
                  c.path,
                  bytes(c.bytes),
                  button("Delete", () => void remove(`restore-copies/${encodeURIComponent(c.name)}`, c.name), {
                    class: "danger",
                  }),
                ]),
              ),
            )
          : null,
      );
    };
    void load();
  },
};
