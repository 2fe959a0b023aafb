// What the program is made of, for administrators (GET /api/admin/components): its components
// with their versions and licences, the vulnerability report, downloads of both in standard
// formats and, on the desktop, the security advisory kept here (uploaded as a signed zip). On a
// server the Manager keeps the advisory.
import { errorText, get, upload } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { progressBar } from "./upload";

interface Component {
  name: string;
  version: string;
  ecosystem: string;
  licence: string;
  part_of?: string;
}

interface Advisory {
  id: string;
  published: string;
  summary?: string;
  affecting: number;
  matches: { component: string; text?: string; affects: boolean }[];
}

interface ComponentsPage {
  product: string;
  version: string;
  platform: string;
  edition: "desktop" | "server";
  manager_port?: number;
  components: Component[];
  summary: string;
  advisory: Advisory | null;
  advisory_error?: string;
  can_verify: boolean;
}

const kDownloads: [string, string][] = [
  ["/api/admin/components/sbom", "Bill of materials (CycloneDX)"],
  ["/api/admin/components/sbom?format=spdx", "Bill of materials (SPDX)"],
  ["/api/admin/components/report", "Vulnerability report (JSON)"],
  ["/api/admin/components/report?format=md", "Vulnerability report (Markdown)"],
];

function componentTable(components: Component[]): HTMLElement {
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table components" },
      h("thead", null, h("tr", null, ["Component", "Version", "Kind", "Licence"].map((l) => h("th", { scope: "col" }, l)))),
      h(
        "tbody",
        null,
        components.map((c) =>
          h("tr", null, h("td", null, c.name), h("td", null, c.version), h("td", null, c.ecosystem), h("td", null, c.licence)),
        ),
      ),
    ),
  );
}

function advisorySection(page: ComponentsPage, redraw: (next: ComponentsPage, note?: HTMLElement) => void): HTMLElement {
  if (page.edition === "server") {
    const where = page.manager_port ? ` (port ${page.manager_port})` : "";
    return h("p", { class: "muted" }, `On a server, security advisories are loaded in the Manager${where}, on its Components page.`);
  }
  const status = h("div", { class: "status-slot", role: "status" });
  const input = h("input", { type: "file", accept: ".zip", "aria-label": "Advisory file" });
  input.addEventListener("change", async () => {
    const file = input.files?.[0];
    if (!file) return;
    const bar = progressBar("Uploading the advisory");
    mount(status, bar.element);
    try {
      const next = await upload<ComponentsPage>(
        `/api/admin/components/advisory?name=${encodeURIComponent(file.name)}`,
        file,
        bar.set,
      );
      redraw(next, notice("ok", "The advisory was checked and kept."));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  const kept = page.advisory
    ? h(
        "div",
        null,
        h("p", null, `Advisory ${page.advisory.id} of ${page.advisory.published}: ${page.advisory.affecting} finding(s) affect this version.`),
        page.advisory.summary ? h("p", { class: "muted" }, page.advisory.summary) : null,
      )
    : h("p", { class: "muted" }, "No advisory is kept.");
  return h(
    "div",
    null,
    kept,
    page.advisory_error ? notice("error", page.advisory_error) : null,
    page.can_verify ? h("label", null, "Load a signed advisory: ", input) : h("p", { class: "muted" }, "This build cannot verify advisories."),
    status,
  );
}

export async function adminComponentsView(root: Element, _context: Context): Promise<void> {
  const body = h("div", { "aria-live": "polite" }, h("p", { class: "muted" }, "Loading…"));
  const draw = (page: ComponentsPage, note?: HTMLElement) =>
    mount(
      body,
      note ?? null,
      h("p", null, `${page.product} ${page.version} (${page.platform}): ${page.summary}`),
      h("div", { class: "actions" }, kDownloads.map(([href, label]) => h("a", { class: "button ghost", download: "", href }, label))),
      h("h2", null, "Security advisory"),
      advisorySection(page, draw),
      h("h2", null, "Components"),
      componentTable(page.components),
      h("p", null, h("a", { href: "/api/about/third-party-notices", target: "_blank", rel: "noopener" }, "Licence notices")),
    );
  mount(root, h("main", { class: "page" }, h("div", { class: "page-head" }, h("h1", null, "Components")), body));
  try {
    draw(await get<ComponentsPage>("/api/admin/components"));
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}
