// Components: what this program is built from, the vulnerability report and its verdict, the
// kept security advisory with an upload for a newer one, and the downloads.
import { h, mount, notice } from "../../dom";
import { apiLink, errorText, get, upload } from "../api";
import { button, card, facts, table, when } from "../page";
import type { Screen } from "../screen";

interface Row {
  name: string;
  version: string;
  ecosystem?: string;
  license?: string;
}

interface Finding {
  id?: string;
  component?: string;
  severity?: string;
  summary?: string;
}

interface View {
  product: string;
  version: string;
  platform: string;
  release: boolean;
  components: Row[];
  by_ecosystem: Record<string, number>;
  report: { verdict?: string; gate?: string; findings?: Finding[] } | null;
  advisory: { id: string; published?: string; summary?: string; matches?: Finding[] } | null;
  advisory_error?: string;
  can_verify: boolean;
}

export const componentsScreen: Screen = {
  path: "/components",
  title: "Components",
  show(root) {
    const message = h("div", { class: "message" });
    const file = h("input", { type: "file", accept: ".zip", name: "advisory" });
    const bar = h("progress", { max: 100, value: 0, hidden: true });
    const draw = (v: View) => {
      const findings = v.report?.findings ?? [];
      const send = async () => {
        const chosen = file.files?.[0];
        if (!chosen) return mount(message, notice("error", "Choose the advisory's .zip file first."));
        bar.hidden = false;
        try {
          const view = await upload<View>(
            `components/advisory?name=${encodeURIComponent(chosen.name)}`,
            chosen,
            (share) => (bar.value = Math.round(share * 100)),
          );
          mount(message, notice("ok", "The advisory was checked and kept."));
          draw(view);
        } catch (error) {
          mount(message, notice("error", `The advisory was refused: ${errorText(error)}`));
        }
      };
      mount(
        root,
        card(
          "This program",
          facts([
            ["Product", v.product],
            ["Version", v.version],
            ["Platform", v.platform],
            ["Build", v.release ? "release" : "development build"],
          ]),
          h(
            "ul",
            null,
            Object.entries(v.by_ecosystem).map(([ecosystem, count]) => h("li", null, `${ecosystem}: ${count}`)),
          ),
          h(
            "div",
            { class: "actions" },
            h(
              "a",
              { class: "button", href: apiLink("components/sbom", { format: "cyclonedx" }) },
              "Bill of materials (CycloneDX)",
            ),
            h(
              "a",
              { class: "button", href: apiLink("components/sbom", { format: "spdx" }) },
              "Bill of materials (SPDX)",
            ),
            h("a", { class: "button", href: apiLink("components/report", { format: "json" }) }, "Report (JSON)"),
            h("a", { class: "button", href: apiLink("components/report", { format: "md" }) }, "Report (Markdown)"),
            h("a", { class: "button", href: apiLink("components/notices") }, "Notices"),
          ),
        ),
        card(
          "Vulnerability report",
          h("p", null, `Verdict: ${v.report?.verdict ?? v.report?.gate ?? "none"}`),
          findings.length > 0
            ? table(
                ["Finding", "Component", "Severity", "Summary"],
                findings.map((f) => [f.id ?? "", f.component ?? "", f.severity ?? "", f.summary ?? ""]),
              )
            : h("p", null, "No known vulnerabilities."),
        ),
        card(
          "Security advisory",
          v.advisory_error ? notice("error", v.advisory_error) : null,
          v.advisory
            ? [
                facts([
                  ["Advisory", v.advisory.id],
                  ["Published", when(v.advisory.published)],
                  ["Summary", v.advisory.summary ?? ""],
                ]),
                table(
                  ["Finding", "Component", "Severity"],
                  (v.advisory.matches ?? []).map((f) => [f.id ?? "", f.component ?? "", f.severity ?? ""]),
                ),
              ]
            : h("p", { class: "muted" }, "No advisory is kept."),
          v.can_verify
            ? h(
                "div",
                { class: "actions" },
                file,
                button("Upload and check", () => void send()),
                bar,
              )
            : h("p", { class: "muted" }, "This build cannot check advisories."),
          message,
        ),
        card(
          "Components",
          table(
            ["Name", "Version", "Ecosystem", "Licence"],
            v.components.map((c) => [c.name, c.version, c.ecosystem ?? "", c.license ?? ""]),
          ),
        ),
      );
    };
    get<View>("components")
      .then(draw)
      .catch((error) => mount(root, notice("error", errorText(error))));
  },
};
