// What the drawn charts share: SVG elements built without parsing markup, round axis steps, a
// linear scale, value axes and category labels. Colours are theme tokens set as styles, so a
// brand's colours and the dark theme apply without drawing again.
import { formatAxis } from "../../format";
import type { Unit } from "../../types";

const kSvg = "http://www.w3.org/2000/svg";

type Attributes = Record<string, string | number | null | undefined>;

export function svg<K extends keyof SVGElementTagNameMap>(
  tag: K,
  attributes: Attributes = {},
  ...children: (SVGElement | string | null)[]
): SVGElementTagNameMap[K] {
  const element = document.createElementNS(kSvg, tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (value !== null && value !== undefined) element.setAttribute(key, String(value));
  }
  for (const child of children) {
    if (child === null) continue;
    element.append(typeof child === "string" ? document.createTextNode(child) : child);
  }
  return element;
}

// The drawing surface, drawn for `width` pixels. It takes no width of its own in the page's
// layout (its holder decides, and the chart is drawn again when that changes); it is never
// stretched beyond the width it was drawn for.
export function canvas(width: number, height: number, label: string): SVGSVGElement {
  const surface = svg("svg", {
    viewBox: `0 0 ${width} ${height}`,
    role: "img",
    "aria-label": label || "Chart",
    class: "drawn",
  });
  surface.style.maxWidth = `${width}px`;
  return surface;
}

// A shape's own line when pointed at: its label and figure.
export function withTip<T extends SVGElement>(element: T, text: string): T {
  element.append(svg("title", {}, text));
  return element;
}

export function paint(element: SVGElement, token: string): SVGElement {
  element.style.fill = `var(${token})`;
  return element;
}

// A legend's colour mark. The colour is set through the style object: the page's content
// policy refuses style attributes.
export function swatch(token: string, round = false): HTMLSpanElement {
  const mark = document.createElement("span");
  mark.className = round ? "swatch round" : "swatch";
  mark.style.background = `var(${token})`;
  return mark;
}

export function seriesToken(index: number): string {
  return `--chart-s${index % 8}`;
}

// About `count` round steps covering [min, max], always including 0 when it lies within.
export function ticks(min: number, max: number, count = 5): number[] {
  if (!Number.isFinite(min) || !Number.isFinite(max)) return [0];
  if (min === max) {
    const pad = min === 0 ? 1 : Math.abs(min) * 0.1;
    min -= pad;
    max += pad;
  }
  const raw = (max - min) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((s) => s >= raw) ?? raw;
  const first = Math.floor(min / step) * step;
  const result: number[] = [];
  for (let value = first; value <= max + step * 0.5; value += step) result.push(Number(value.toPrecision(12)));
  if (result[result.length - 1] < max) result.push(result[result.length - 1] + step);
  return result;
}

export interface Scale {
  (value: number): number;
  min: number;
  max: number;
}

// Maps the domain [d0, d1] onto [r0, r1].
export function linear(d0: number, d1: number, r0: number, r1: number): Scale {
  const span = d1 - d0 || 1;
  const scale = ((value: number) => r0 + ((value - d0) / span) * (r1 - r0)) as Scale;
  scale.min = d0;
  scale.max = d1;
  return scale;
}

// A vertical value axis with grid lines from `left` to `right`.
export function valueAxis(steps: number[], y: Scale, left: number, right: number, unit?: Unit): SVGGElement {
  return svg(
    "g",
    { class: "axis axis-value" },
    ...steps.flatMap((value) => [
      svg("line", { x1: left, x2: right, y1: y(value), y2: y(value), class: value === 0 ? "zero" : "grid" }),
      svg(
        "text",
        { x: left - 6, y: y(value), "text-anchor": "end", "dominant-baseline": "middle" },
        formatAxis(value, unit),
      ),
    ]),
  );
}

// A horizontal value axis with grid lines from `top` to `bottom`.
export function crossAxis(steps: number[], x: Scale, top: number, bottom: number, unit?: Unit): SVGGElement {
  return svg(
    "g",
    { class: "axis axis-cross" },
    ...steps.flatMap((value) => [
      svg("line", { x1: x(value), x2: x(value), y1: top, y2: bottom, class: value === 0 ? "zero" : "grid" }),
      svg("text", { x: x(value), y: bottom + 16, "text-anchor": "middle" }, formatAxis(value, unit)),
    ]),
  );
}

// An axis name: under the plot, or turned along the left edge.
export function axisName(text: string | undefined, x: number, y: number, vertical = false): SVGTextElement | null {
  if (!text) return null;
  return svg(
    "text",
    {
      x,
      y,
      class: "axis-name",
      "text-anchor": "middle",
      transform: vertical ? `rotate(-90 ${x} ${y})` : null,
    },
    text,
  );
}

export function truncate(text: string, length: number): string {
  return text.length > length ? `${text.slice(0, length - 1)}…` : text;
}
