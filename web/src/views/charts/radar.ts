// A spider (radar) chart: one spoke per item, one closed outline per series, rings at round
// steps from zero outwards.
import { h } from "../../dom";
import { formatAxis, formatValue } from "../../format";
import type { Chart } from "../../types";
import { canvas, seriesToken, svg, swatch, ticks, truncate, withTip } from "./svg";

export function drawRadar(chart: Chart, width: number): HTMLElement {
  const categories = chart.categories ?? [];
  const series = chart.series ?? [];
  const size = Math.max(240, Math.min(420, width));
  const centre = size / 2;
  const radius = size / 2 - 56;
  const values = series.flatMap((s) => s.values).filter((v): v is number => v !== null && Number.isFinite(v));
  const rings = ticks(0, Math.max(0, ...values), 4).filter((v) => v > 0);
  const top = rings[rings.length - 1] ?? 1;
  const at = (i: number, value: number): [number, number] => {
    const angle = -Math.PI / 2 + (i / categories.length) * Math.PI * 2;
    const r = (Math.max(0, value) / top) * radius;
    return [centre + r * Math.cos(angle), centre + r * Math.sin(angle)];
  };
  const picture = canvas(size, size, chart.title);
  for (const ring of rings) {
    const outline = categories.map((_, i) => at(i, ring).join(",")).join(" ");
    picture.append(svg("polygon", { points: outline, class: "grid" }));
    picture.append(
      svg(
        "text",
        { x: centre + 4, y: centre - (ring / top) * radius, class: "ring-value" },
        formatAxis(ring, chart.unit),
      ),
    );
  }
  categories.forEach((label, i) => {
    const [ex, ey] = at(i, top);
    picture.append(svg("line", { x1: centre, y1: centre, x2: ex, y2: ey, class: "grid" }));
    const [lx, ly] = at(i, top * 1.12);
    const anchor = Math.abs(lx - centre) < 4 ? "middle" : lx > centre ? "start" : "end";
    picture.append(
      svg(
        "text",
        {
          x: lx,
          y: ly,
          class: i === chart.highlight ? "category lead" : "category",
          "text-anchor": anchor,
          "dominant-baseline": "middle",
        },
        truncate(label, 16),
      ),
    );
  });
  series.forEach((s, index) => {
    const outline = categories.map((_, i) => at(i, Number(s.values[i] ?? 0)).join(",")).join(" ");
    const shape = svg("polygon", { points: outline, class: "radar-series" });
    shape.style.stroke = `var(${seriesToken(index)})`;
    shape.style.fill = `var(${seriesToken(index)})`;
    const tip = categories.map((label, i) => `${label}: ${formatValue(s.values[i], chart.unit)}`).join("\n");
    picture.append(withTip(shape, `${s.name}\n${tip}`));
  });
  const legend =
    series.length > 1
      ? h(
          "ul",
          { class: "legend legend-row" },
          series.map((s, index) => h("li", null, swatch(seriesToken(index)), s.name)),
        )
      : null;
  return h("div", { class: "radar" }, legend, picture);
}
