// A waterfall: the earlier total, each item's rise or fall stacked on what came before, and the
// later total. Rises and falls have their own colours; thin lines carry the running total on.
import { formatAxis, formatValue } from "../../format";
import type { Chart, Step } from "../../types";
import { axisName, canvas, linear, paint, svg, ticks, truncate, valueAxis, withTip } from "./svg";

interface Bar {
  step: Step;
  from: number;
  to: number;
}

// Where each bar starts and ends: totals stand on zero, changes on the running total.
export function barsOf(steps: Step[]): Bar[] {
  let running = 0;
  return steps.map((step) => {
    if (step.kind === "start" || step.kind === "end") {
      running = step.value;
      return { step, from: 0, to: step.value };
    }
    const from = running;
    running += step.value;
    return { step, from, to: running };
  });
}

const kTokens: Record<string, string> = {
  start: "--chart-prev",
  end: "--chart-cur",
  up: "--chart-up",
  down: "--chart-down",
};

function signed(value: number, chart: Chart): string {
  const text = formatAxis(Math.abs(value), chart.unit);
  return value < 0 ? `−${text}` : `+${text}`;
}

export function drawWaterfall(chart: Chart, width: number): SVGSVGElement {
  const bars = barsOf(chart.steps ?? []);
  const height = Math.min(360, Math.max(240, Math.round(width * 0.5)));
  const crowded = bars.length > 7 && width < 720;
  const left = chart.value_label ? 78 : 64;
  const right = width - 12;
  const top = 22;
  const bottom = height - (crowded ? 72 : 44) - (chart.category_label ? 16 : 0);
  const steps = ticks(
    Math.min(0, ...bars.map((b) => Math.min(b.from, b.to))),
    Math.max(0, ...bars.map((b) => Math.max(b.from, b.to))),
  );
  const y = linear(steps[0], steps[steps.length - 1], bottom, top);
  const band = (right - left) / Math.max(1, bars.length);
  const barWidth = Math.min(64, band * 0.7);
  const picture = canvas(width, height, chart.title);
  picture.append(valueAxis(steps, y, left, right, chart.unit));
  bars.forEach((bar, i) => {
    const centre = left + band * (i + 0.5);
    const [low, high] = bar.from < bar.to ? [bar.from, bar.to] : [bar.to, bar.from];
    const rect = svg("rect", {
      x: centre - barWidth / 2,
      y: y(high),
      width: barWidth,
      height: Math.max(1, y(low) - y(high)),
      class: `step step-${bar.step.kind}${i === chart.highlight ? " lead" : ""}`,
      "data-label": bar.step.label,
    });
    paint(rect, kTokens[bar.step.kind] ?? "--chart-s0");
    picture.append(withTip(rect, `${bar.step.label}: ${formatValue(bar.step.value, chart.unit)}`));
    const total = bar.step.kind === "start" || bar.step.kind === "end";
    picture.append(
      svg(
        "text",
        { x: centre, y: y(high) - 5, class: "bar-value", "text-anchor": "middle" },
        total ? formatAxis(bar.step.value, chart.unit) : signed(bar.step.value, chart),
      ),
    );
    if (i + 1 < bars.length) {
      picture.append(
        svg("line", {
          x1: centre + barWidth / 2,
          x2: centre + band - barWidth / 2,
          y1: y(bar.to),
          y2: y(bar.to),
          class: "connector",
        }),
      );
    }
    const labelY = bottom + 16;
    picture.append(
      svg(
        "text",
        {
          x: centre,
          y: labelY,
          class: "category",
          "text-anchor": crowded ? "end" : "middle",
          transform: crowded ? `rotate(-40 ${centre} ${labelY})` : null,
        },
        truncate(bar.step.label, crowded ? 12 : Math.max(6, Math.floor(band / 7))),
      ),
    );
  });
  for (const name of [
    axisName(chart.category_label, (left + right) / 2, height - 4),
    axisName(chart.value_label, 14, (top + bottom) / 2, true),
  ]) {
    if (name) picture.append(name);
  }
  return picture;
}
