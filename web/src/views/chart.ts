// Draws an answer's chart: figure tiles as cards; bars, lines and histograms with uPlot; pies,
// doughnuts, waterfalls, dots, scatter, bubble and radar charts as SVG. A "table" chart is left
// to the table under it. Colours come from the theme's chart tokens, so a brand's colours and
// the dark theme apply; the chart is redrawn when the theme or the width changes.
import uPlot from "uplot";
import "uplot/dist/uPlot.min.css";
import { h } from "../dom";
import { formatAxis, formatValue } from "../format";
import type { Chart } from "../types";
import { drawDots } from "./charts/dots";
import { drawPie, slicesOf } from "./charts/pie";
import { drawRadar } from "./charts/radar";
import { drawScatter } from "./charts/scatter";
import { drawWaterfall } from "./charts/waterfall";

const kBarKinds = new Set(["bars", "grouped_bars", "change_bars", "share_bar", "histogram"]);
const kLineKinds = new Set(["line", "area"]);

type Drawer = (chart: Chart, width: number) => Element;
const kDrawn: Record<string, { drawer: Drawer; ready: (chart: Chart) => boolean }> = {
  pie: { drawer: drawPie, ready: (c) => slicesOf(c).length > 0 },
  donut: { drawer: drawPie, ready: (c) => slicesOf(c).length > 0 },
  waterfall: { drawer: drawWaterfall, ready: (c) => (c.steps?.length ?? 0) > 0 },
  dots: { drawer: drawDots, ready: (c) => (c.dots?.length ?? 0) > 0 },
  scatter: { drawer: drawScatter, ready: (c) => (c.points?.length ?? 0) > 0 },
  bubble: { drawer: drawScatter, ready: (c) => (c.points?.length ?? 0) > 0 },
  radar: {
    drawer: drawRadar,
    ready: (c) => (c.categories?.length ?? 0) >= 3 && (c.series?.length ?? 0) > 0,
  },
};

// A histogram's bars from its bins when the record carries no categories of its own.
function withHistogramBars(chart: Chart): Chart {
  if (chart.type !== "histogram" || chart.categories?.length || !chart.bins?.length) return chart;
  return {
    ...chart,
    categories: chart.bins.map((b) => `${formatAxis(b.from, chart.unit)}–${formatAxis(b.to, chart.unit)}`),
    series: [{ name: chart.y_label || "Count", values: chart.bins.map((b) => b.count) }],
  };
}

function token(name: string, fallback: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim() || fallback;
}

function seriesColour(index: number): string {
  return token(
    `--chart-s${index % 8}`,
    ["#0f766e", "#2563eb", "#d97706", "#9333ea", "#dc2626", "#0891b2", "#65a30d", "#db2777"][index % 8],
  );
}

export function drawableChart(chart: Chart | null | undefined): boolean {
  if (!chart) return false;
  if (chart.type === "tiles") return (chart.tiles?.length ?? 0) > 0;
  if (kDrawn[chart.type]) return kDrawn[chart.type].ready(chart);
  chart = withHistogramBars(chart);
  if (kBarKinds.has(chart.type) || kLineKinds.has(chart.type)) {
    return (chart.categories?.length ?? 0) > 0 && (chart.series?.length ?? 0) > 0;
  }
  return false;
}

function tiles(chart: Chart): HTMLElement {
  return h(
    "div",
    { class: "tiles" },
    (chart.tiles ?? []).map((tile) =>
      h(
        "div",
        { class: "tile" },
        h("div", { class: "tile-label" }, tile.label),
        h("div", { class: "tile-value" }, tile.text || formatValue(tile.value, chart.unit)),
        tile.delta ? h("div", { class: `tile-delta tone-${tile.tone ?? "neutral"}` }, tile.delta) : null,
      ),
    ),
  );
}

function plot(chart: Chart, holder: HTMLElement): uPlot {
  const categories = chart.categories ?? [];
  // Several series share one category axis; drawn as bars they would hide each other, so they
  // are drawn as lines with points (the table gives the exact figures).
  const bars = kBarKinds.has(chart.type) && (chart.series?.length ?? 0) === 1;
  const xs = categories.map((_, i) => i);
  const data: uPlot.AlignedData = [
    xs,
    ...(chart.series ?? []).map((s) => s.values.map((v) => (v === null ? null : Number(v)))),
  ];
  const ink = token("--chart-ink", "#475569");
  const grid = token("--chart-grid", "#e2e8f0");
  const groups = chart.series?.length ?? 1;
  // The category the answer is about (the leader, the period asked for) stands out.
  const highlight = chart.highlight ?? -1;
  // The "Others" bucket of a top N is no ranked bar: it is drawn in the quiet colour, so a large
  // rest never reads as the leader.
  const othersAt = chart.others === true ? categories.length - 1 : -1;
  const colourOf = (i: number): string => {
    if (i === othersAt) return token("--chart-prev", "#94a3b8");
    return i === highlight ? token("--chart-cur", "#134e4a") : seriesColour(0);
  };
  const colours =
    bars && ((highlight >= 0 && highlight < categories.length) || othersAt >= 0)
      ? {
          fill: {
            unit: 3 as never, // colour values
            kind: 2 as never, // one per bar
            values: () => categories.map((_, i) => colourOf(i)),
          },
        }
      : undefined;
  // A histogram's bars touch: together they cover the whole range of values.
  const histogram = chart.type === "histogram";
  const barPaths = bars
    ? uPlot.paths.bars!({ size: histogram ? [1, Infinity] : [0.7, 64], gap: histogram ? 1 : 2, disp: colours })
    : undefined;
  const series: uPlot.Series[] = [
    { label: chart.category_label || "Category", value: (_u, v) => (v === null ? "" : (categories[v] ?? "")) },
    ...(chart.series ?? []).map((s, index) => ({
      label: s.name,
      stroke: seriesColour(index),
      fill: bars ? seriesColour(index) : undefined,
      width: bars ? 0 : 2,
      paths: barPaths,
      points: { show: !bars && categories.length <= 24, size: 7 },
      value: (_u: uPlot, v: number | null) => formatValue(v, chart.unit),
    })),
  ];
  const width = Math.max(280, holder.clientWidth || 600);
  const options: uPlot.Options = {
    width,
    height: Math.min(340, Math.max(220, Math.round(width * 0.5))),
    legend: { show: groups > 1 },
    cursor: { drag: { x: false, y: false } },
    scales: {
      x: { time: false, range: [-0.5, categories.length - 0.5] },
      y: { range: (_u, min, max) => [Math.min(0, min), Math.max(0, max) * 1.05 || 1] },
    },
    axes: [
      {
        stroke: ink,
        grid: { show: false },
        ticks: { stroke: grid },
        splits: () => xs,
        values: (_u, splits) => splits.map((i) => truncate(categories[i] ?? "", categories.length > 8 ? 10 : 18)),
        rotate: categories.length > 8 ? -40 : 0,
        size: categories.length > 8 ? 70 : 40,
        label: chart.x_label || chart.category_label || undefined,
        labelSize: 20,
      } as uPlot.Axis,
      {
        stroke: ink,
        grid: { stroke: grid },
        ticks: { stroke: grid },
        values: (_u, splits) => splits.map((v) => formatAxis(v, chart.unit)),
        size: 60,
        label: chart.y_label || chart.value_label || undefined,
        labelSize: 20,
      },
    ],
    series,
  };
  return new uPlot(options, data, holder);
}

function truncate(text: string, length: number): string {
  return text.length > length ? `${text.slice(0, length - 1)}…` : text;
}

export function chartView(chart: Chart): HTMLElement {
  const figure = h(
    "figure",
    { class: "chart", "data-chart-type": chart.type },
    h("figcaption", null, chart.title, chart.sample_data ? h("span", { class: "badge" }, "Sample data") : null),
  );
  if (chart.type === "tiles") {
    figure.append(tiles(chart));
    return figure;
  }
  const drawn = kDrawn[chart.type];
  const holder = h("div", {
    class: drawn ? "plot drawn-plot" : "plot",
    role: drawn ? null : "img",
    "aria-label": drawn ? null : chart.title || "Chart",
  });
  figure.append(holder);
  let plotted: uPlot | null = null;
  const draw = () => {
    if (!holder.isConnected) return;
    if (drawn) {
      holder.replaceChildren(drawn.drawer(chart, Math.max(280, holder.clientWidth || 600)));
      return;
    }
    plotted?.destroy();
    plotted = plot(withHistogramBars(chart), holder);
  };
  // Drawn once the figure is in the page (its width is known then), and again on changes.
  let lastWidth = 0;
  const observer = new ResizeObserver(() => {
    const width = holder.clientWidth;
    if (Math.abs(width - lastWidth) < 8) return;
    lastWidth = width;
    draw();
  });
  observer.observe(holder);
  const onTheme = () => (holder.isConnected ? draw() : window.removeEventListener("ks-theme", onTheme));
  window.addEventListener("ks-theme", onTheme);
  return figure;
}
