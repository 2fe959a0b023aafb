// Pie and doughnut charts: one figure split into parts, each slice with its share in the
// legend. The "Others" bucket is drawn in the quiet colour, after the named parts.
import { h } from "../../dom";
import { formatValue } from "../../format";
import type { Chart } from "../../types";
import { canvas, paint, seriesToken, svg, swatch, withTip } from "./svg";

interface Slice {
  index: number;
  label: string;
  value: number;
  token: string;
}

export function slicesOf(chart: Chart): Slice[] {
  const values = chart.series?.[0]?.values ?? [];
  const categories = chart.categories ?? [];
  const othersAt = chart.others === true ? categories.length - 1 : -1;
  return categories
    .map((label, i) => ({
      index: i,
      label,
      value: values[i] === null || values[i] === undefined ? NaN : Number(values[i]),
      token: i === othersAt ? "--chart-prev" : seriesToken(i),
    }))
    .filter((slice) => Number.isFinite(slice.value) && slice.value > 0);
}

function point(cx: number, cy: number, r: number, angle: number): string {
  return `${(cx + r * Math.cos(angle)).toFixed(2)} ${(cy + r * Math.sin(angle)).toFixed(2)}`;
}

// The outline of a slice from angle a0 to a1 (radians, clockwise from the top), with a hole of
// radius `inner` for a doughnut. A whole circle is drawn as two halves, as one arc cannot close.
function slicePath(cx: number, cy: number, outer: number, inner: number, a0: number, a1: number): string {
  if (a1 - a0 >= Math.PI * 2 - 1e-6) {
    const mid = a0 + Math.PI;
    return slicePath(cx, cy, outer, inner, a0, mid) + slicePath(cx, cy, outer, inner, mid, a1);
  }
  const large = a1 - a0 > Math.PI ? 1 : 0;
  const outerArc = `M ${point(cx, cy, outer, a0)} A ${outer} ${outer} 0 ${large} 1 ${point(cx, cy, outer, a1)}`;
  if (inner <= 0) return `${outerArc} L ${cx} ${cy} Z `;
  return `${outerArc} L ${point(cx, cy, inner, a1)} A ${inner} ${inner} 0 ${large} 0 ${point(cx, cy, inner, a0)} Z `;
}

function share(value: number, total: number): string {
  const percent = (value / total) * 100;
  return `${percent >= 10 || percent === 0 ? percent.toFixed(0) : percent.toFixed(1)}%`;
}

export function drawPie(chart: Chart, width: number): HTMLElement {
  const slices = slicesOf(chart);
  const total = slices.reduce((sum, s) => sum + s.value, 0);
  const size = Math.max(180, Math.min(280, Math.round(width * 0.42)));
  const r = size / 2 - 6;
  const inner = chart.type === "donut" ? r * 0.58 : 0;
  const picture = canvas(size, size, chart.title);
  let angle = -Math.PI / 2;
  for (const slice of slices) {
    const sweep = (slice.value / total) * Math.PI * 2;
    const path = svg("path", {
      d: slicePath(size / 2, size / 2, r, inner, angle, angle + sweep),
      class: slice.index === chart.highlight ? "slice lead" : "slice",
      "data-label": slice.label,
    });
    paint(path, slice.token);
    picture.append(
      withTip(path, `${slice.label}: ${formatValue(slice.value, chart.unit)} (${share(slice.value, total)})`),
    );
    angle += sweep;
  }
  if (inner > 0) {
    picture.append(
      svg(
        "text",
        { x: size / 2, y: size / 2 - 4, class: "donut-total", "text-anchor": "middle" },
        formatValue(total, chart.unit),
      ),
      svg("text", { x: size / 2, y: size / 2 + 16, class: "donut-caption", "text-anchor": "middle" }, "in all"),
    );
  }
  const legend = h(
    "ul",
    { class: "legend" },
    slices.map((slice) =>
      h(
        "li",
        null,
        swatch(slice.token),
        h("span", { class: "legend-label" }, slice.label),
        h("span", { class: "legend-value" }, formatValue(slice.value, chart.unit)),
        h("span", { class: "legend-share muted" }, share(slice.value, total)),
      ),
    ),
  );
  return h("div", { class: "pie" }, picture, legend);
}
