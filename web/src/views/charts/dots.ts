// Dots: each item's figure in the earlier and the later period on one line, so the gap between
// them shows the change. The two periods' names are read back from the chart's title, which
// ends "…: earlier → later".
import { h } from "../../dom";
import { formatValue } from "../../format";
import type { Chart } from "../../types";
import { canvas, crossAxis, linear, svg, swatch, ticks, truncate, withTip } from "./svg";

export function periodsOf(title: string): [string, string] {
  const arrow = title.lastIndexOf(" → ");
  if (arrow < 0) return ["Before", "After"];
  const colon = title.lastIndexOf(": ", arrow);
  return [title.slice(colon < 0 ? 0 : colon + 2, arrow), title.slice(arrow + 3)];
}

const kRow = 28;

export function drawDots(chart: Chart, width: number): HTMLElement {
  const dots = chart.dots ?? [];
  const [earlier, later] = periodsOf(chart.title);
  const values = dots.flatMap((d) => [d.start, d.end]).filter((v): v is number => v !== null && Number.isFinite(v));
  const steps = ticks(Math.min(0, ...values), Math.max(0, ...values));
  const labelWidth = Math.min(180, Math.round(width * 0.3));
  const top = 8;
  const bottom = top + dots.length * kRow;
  const height = bottom + 26 + (chart.value_label ? 16 : 0);
  const x = linear(steps[0], steps[steps.length - 1], labelWidth + 8, width - 16);
  const picture = canvas(width, height, chart.title);
  picture.append(crossAxis(steps, x, top, bottom, chart.unit));
  dots.forEach((dot, i) => {
    const y = top + kRow * (i + 0.5);
    const row = svg("g", { class: i === chart.highlight ? "dot-row lead" : "dot-row", "data-label": dot.label });
    row.append(
      svg(
        "text",
        { x: labelWidth, y, class: "category", "text-anchor": "end", "dominant-baseline": "middle" },
        truncate(dot.label, Math.floor(labelWidth / 7)),
      ),
    );
    if (dot.start !== null && dot.end !== null) {
      row.append(svg("line", { x1: x(dot.start), x2: x(dot.end), y1: y, y2: y, class: "dot-link" }));
    }
    for (const [value, kind, period] of [
      [dot.start, "start", earlier],
      [dot.end, "end", later],
    ] as const) {
      if (value === null) continue;
      row.append(
        withTip(
          svg("circle", { cx: x(value), cy: y, r: 6, class: `dot dot-${kind}` }),
          `${dot.label}, ${period}: ${formatValue(value, chart.unit)}`,
        ),
      );
    }
    picture.append(row);
  });
  if (chart.value_label) {
    picture.append(
      svg(
        "text",
        { x: (labelWidth + width) / 2, y: height - 4, class: "axis-name", "text-anchor": "middle" },
        chart.value_label,
      ),
    );
  }
  const legend = h(
    "ul",
    { class: "legend legend-row" },
    h("li", null, swatch("--chart-prev", true), earlier),
    h("li", null, swatch("--chart-cur", true), later),
  );
  return h("div", { class: "dots" }, legend, picture);
}
