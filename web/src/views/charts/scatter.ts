// Scatter and bubble charts: one point per item (or row), the first figure across and the second
// up; a bubble's area follows the third figure.
import { formatValue } from "../../format";
import type { Chart, Point } from "../../types";
import { axisName, canvas, crossAxis, linear, svg, ticks, valueAxis, withTip } from "./svg";

const kSmallest = 3;
const kLargest = 22;

// Bubble radii: the area grows with the size figure; points without one get the smallest.
export function radiiOf(points: Point[], bubbles: boolean): number[] {
  if (!bubbles) return points.map(() => 4);
  const sizes = points.map((p) => (p.size !== undefined && Number.isFinite(p.size) && p.size > 0 ? p.size : 0));
  const largest = Math.max(0, ...sizes);
  return sizes.map((s) => (largest > 0 ? kSmallest + (kLargest - kSmallest) * Math.sqrt(s / largest) : kSmallest));
}

export function drawScatter(chart: Chart, width: number): SVGSVGElement {
  const points = chart.points ?? [];
  const bubbles = chart.type === "bubble";
  const height = Math.min(380, Math.max(260, Math.round(width * 0.55)));
  const left = 72;
  const right = width - (bubbles ? kLargest : 12);
  const top = bubbles ? kLargest : 12;
  const bottom = height - 48;
  const xSteps = ticks(Math.min(...points.map((p) => p.x)), Math.max(...points.map((p) => p.x)));
  const ySteps = ticks(Math.min(...points.map((p) => p.y)), Math.max(...points.map((p) => p.y)));
  const x = linear(xSteps[0], xSteps[xSteps.length - 1], left, right);
  const y = linear(ySteps[0], ySteps[ySteps.length - 1], bottom, top);
  const radii = radiiOf(points, bubbles);
  const picture = canvas(width, height, chart.title);
  picture.append(valueAxis(ySteps, y, left, right, chart.unit), crossAxis(xSteps, x, top, bottom, chart.x_unit));
  // Larger bubbles first, so small ones stay in front of them.
  const order = points.map((_, i) => i).sort((a, b) => radii[b] - radii[a]);
  for (const i of order) {
    const p = points[i];
    const parts = [
      p.label,
      `${chart.x_label || "x"}: ${formatValue(p.x, chart.x_unit)}`,
      `${chart.y_label || "y"}: ${formatValue(p.y, chart.unit)}`,
      bubbles && p.size !== undefined ? `${chart.size_label || "size"}: ${formatValue(p.size, chart.size_unit)}` : "",
    ].filter(Boolean);
    picture.append(
      withTip(
        svg("circle", { cx: x(p.x), cy: y(p.y), r: radii[i], class: bubbles ? "point bubble" : "point" }),
        parts.join(" · "),
      ),
    );
  }
  picture.append(
    ...[
      axisName(chart.x_label, (left + right) / 2, height - 8),
      axisName(chart.y_label, 14, (top + bottom) / 2, true),
    ].filter((n): n is SVGTextElement => n !== null),
  );
  return picture;
}
