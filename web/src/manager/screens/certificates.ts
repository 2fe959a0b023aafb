// Certificates: the one in use and where HTTPS is served, installing a certificate (checked
// first), a self-signed one for testing, certificate requests, going back and removing HTTPS.
// A change restarts the Manager; the page then waits for it at its new address.
import { h, mount, notice, type Child } from "../../dom";
import { apiLink, del, errorText, get, post, upload } from "../api";
import { button, card, confirmDialog, facts, table, webAddress, when } from "../page";
import type { Screen } from "../screen";
import { waitForManager } from "./restart";

interface Cert {
  subject?: string;
  issuer?: string;
  names?: string[];
  not_before?: string;
  not_after?: string;
  days_left?: number;
  sha256?: string;
}

interface View {
  current: Cert | null;
  app_https?: boolean;
  manager_https?: boolean;
  manager_address?: string;
  previous: Cert | null;
  requests: { id: string; names: string[]; created_at: string }[];
  key_types: string[];
  history: { at: string; actor: string; action: string; target: string }[];
}

function certFacts(c: Cert): HTMLElement {
  return facts([
    ["Subject", c.subject ?? ""],
    ["Issuer", c.issuer ?? ""],
    ["Names", (c.names ?? []).join(", ")],
    ["Valid until", when(c.not_after)],
    ["Days left", c.days_left === undefined ? "" : String(c.days_left)],
    ["SHA-256", c.sha256 ?? ""],
  ]);
}

export const certificatesScreen: Screen = {
  path: "/certificates",
  title: "Certificates",
  show(root) {
    const message = h("div", { class: "message" });
    const say = (kind: "ok" | "error", text: Child) => mount(message, notice(kind, text));
    const changed = async (reply: { address?: string }) =>
      waitForManager(root, webAddress(reply.address) || location.origin);
    const form = h(
      "form",
      { class: "install" },
      h("label", null, "Certificate (PEM) or PKCS#12 file", h("input", { type: "file", name: "cert" })),
      h("label", null, "Private key (PEM), unless in the file above", h("input", { type: "file", name: "key" })),
      h("label", null, "Pass phrase", h("input", { type: "password", name: "password", autocomplete: "off" })),
      h("label", null, "Names (comma-separated)", h("input", { name: "names" })),
    );
    const send = async (route: string) => {
      try {
        const reply = await upload<{ address?: string }>(route, new FormData(form), () => {});
        if (route.endsWith("install")) return changed(reply);
        say("ok", "The certificate fits.");
      } catch (error) {
        say("error", errorText(error));
      }
    };
    const confirmed = async (question: string, route: string, body: unknown) => {
      if (!(await confirmDialog(question, "Go ahead", { danger: true }))) return;
      try {
        await changed(await post<{ address?: string }>(route, body));
      } catch (error) {
        say("error", errorText(error));
      }
    };
    const draw = (v: View) => {
      const names = h("input", { name: "self-names", placeholder: "intranet.example.org" });
      const days = h("input", { name: "days", type: "number", value: "90" });
      const csrNames = h("input", { name: "csr-names" });
      const org = h("input", { name: "organisation" });
      const keyType = h(
        "select",
        { name: "key_type" },
        v.key_types.map((k) => h("option", { value: k }, k)),
      );
      const csr = async () => {
        try {
          await post("certificates/csr", {
            names: csrNames.value
              .split(",")
              .map((n) => n.trim())
              .filter(Boolean),
            key_type: keyType.value,
            subject: { organisation: org.value },
          });
          await load();
        } catch (error) {
          say("error", errorText(error));
        }
      };
      const forget = async (id: string) => {
        try {
          await del(`certificates/csr/${encodeURIComponent(id)}`);
        } catch (error) {
          say("error", errorText(error));
        }
        await load();
      };
      mount(
        root,
        message,
        card(
          "In use",
          v.current ? certFacts(v.current) : h("p", null, "No certificate: HTTPS is off."),
          facts([
            ["The app over HTTPS", v.app_https ? "yes" : "no"],
            ["The Manager over HTTPS", v.manager_https ? "yes" : "no"],
          ]),
        ),
        card(
          "Install a certificate",
          form,
          h(
            "div",
            { class: "actions" },
            button("Check", () => void send("certificates/check")),
            button(
              "Install",
              () =>
                void confirmDialog("Install this certificate? The Manager restarts.", "Install").then((ok) => {
                  if (ok) void send("certificates/install");
                }),
              { class: "primary" },
            ),
          ),
        ),
        card(
          "A self-signed certificate for testing",
          h("label", null, "Names", names),
          h("label", null, "Days", days),
          button(
            "Make and install",
            () =>
              void confirmed(
                "Make a self-signed certificate and install it? Browsers warn about it.",
                "certificates/self-signed",
                {
                  names: names.value
                    .split(",")
                    .map((n) => n.trim())
                    .filter(Boolean),
                  days: Number(days.value),
                },
              ),
          ),
        ),
        card(
          "Certificate requests",
          h("label", null, "Names", csrNames),
          h("label", null, "Organisation", org),
          h("label", null, "Key", keyType),
          button("Make a request", () => void csr()),
          table(
            ["Made", "Names", ""],
            v.requests.map((r) => [
              when(r.created_at),
              r.names.join(", "),
              h(
                "span",
                null,
                h("a", { href: apiLink(`certificates/csr/${encodeURIComponent(r.id)}`) }, "Download"),
                " ",
                button("Forget", () => void forget(r.id)),
              ),
            ]),
          ),
        ),
        card(
          "Going back and removing HTTPS",
          v.previous ? certFacts(v.previous) : h("p", { class: "muted" }, "There is no previous certificate."),
          h(
            "div",
            { class: "actions" },
            button(
              "Go back to the previous certificate",
              () =>
                void confirmed("Go back to the previous certificate? The Manager restarts.", "certificates/rollback", {
                  confirm: true,
                }),
              { disabled: !v.previous },
            ),
            button(
              "Remove HTTPS",
              () =>
                void confirmed(
                  "Remove HTTPS? The app and the Manager then answer over plain HTTP.",
                  "certificates/remove",
                  { confirm: true },
                ),
              { class: "danger", disabled: !v.current },
            ),
          ),
        ),
        card(
          "History",
          table(
            ["When", "Who", "What", "Certificate"],
            v.history.map((e) => [when(e.at), e.actor, e.action, e.target]),
          ),
        ),
      );
    };
    const load = async () => {
      try {
        draw(await get<View>("certificates"));
      } catch (error) {
        mount(root, notice("error", errorText(error)));
      }
    };
    void load();
  },
};
