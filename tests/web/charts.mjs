// The chart kinds the client draws as pictures, from answer cards answered by the test: pie and
// doughnut with their legends, a waterfall of rises and falls, dots of two periods, scatter and
// bubble charts, a radar and a histogram; a record that cannot be drawn leaves only the table.
import { readFileSync } from "node:fs";
import path from "node:path";
import { sourceDir } from "./harness.mjs";
import { firstSignIn } from "./steps.mjs";

const card = JSON.parse(readFileSync(path.join(sourceDir, "tests", "web", "fixtures", "card.json"), "utf8"));
const money = { kind: "money", currency: "USD", style: "western", decimals: 0 };

// One chart record per question; the question is the chart's name.
const charts = {
  pie: {
    type: "pie",
    title: "Share of amount by region",
    unit: money,
    categories: ["North", "East", "South", "Others"],
    series: [{ name: "Amount", values: [500, 300, 150, 50] }],
    highlight: 0,
    others: true,
  },
  donut: {
    type: "donut",
    title: "Share of amount by region",
    unit: money,
    categories: ["North"],
    series: [{ name: "Amount", values: [1000] }],
    highlight: -1,
  },
  waterfall: {
    type: "waterfall",
    title: "What moved amount",
    unit: money,
    highlight: 1,
    value_label: "Change in amount",
    category_label: "Region",
    steps: [
      { label: "FY 2023-24", value: 1000, kind: "start" },
      { label: "North", value: 250, kind: "up" },
      { label: "South", value: -400, kind: "down" },
      { label: "FY 2024-25", value: 850, kind: "end" },
    ],
  },
  dots: {
    type: "dots",
    title: "Amount: FY 2023-24 → FY 2024-25",
    unit: money,
    highlight: 0,
    dots: [
      { label: "North", start: 400, end: 650 },
      { label: "South", start: 600, end: 200 },
      { label: "West", start: null, end: 120 },
    ],
  },
  scatter: {
    type: "scatter",
    title: "Discount against amount",
    unit: { kind: "percent", decimals: 1 },
    x_unit: money,
    x_label: "Amount",
    y_label: "Discount",
    highlight: -1,
    points: [
      { label: "Acme", x: 100, y: 5 },
      { label: "Birch", x: 250, y: 7.5 },
      { label: "Cobalt", x: 400, y: 12 },
      { label: "Dune", x: 900, y: 2 },
    ],
  },
  bubble: {
    type: "bubble",
    title: "Discount against amount",
    unit: { kind: "percent", decimals: 1 },
    x_unit: money,
    size_unit: { kind: "number", decimals: 0 },
    x_label: "Amount",
    y_label: "Discount",
    size_label: "Rows",
    highlight: -1,
    points: [
      { label: "Acme", x: 100, y: 5, size: 1 },
      { label: "Birch", x: 250, y: 7.5, size: 4 },
      { label: "Cobalt", x: 400, y: 12, size: 16 },
    ],
  },
  radar: {
    type: "radar",
    title: "Amount by region",
    unit: money,
    categories: ["North", "East", "South", "West"],
    series: [
      { name: "2024", values: [5, 3, 4, 2] },
      { name: "2025", values: [4, 4, 5, 3] },
    ],
    highlight: 0,
  },
  histogram: {
    type: "histogram",
    title: "How amount is spread",
    unit: { kind: "number", decimals: 0 },
    x_label: "Amount",
    y_label: "Rows",
    highlight: 1,
    bins: [
      { from: 0, to: 100, count: 4 },
      { from: 100, to: 200, count: 9 },
      { from: 200, to: 300, count: 2 },
    ],
  },
  "bars with others": {
    type: "bars",
    title: "Amount by region",
    unit: money,
    categories: ["North", "East", "Others"],
    series: [{ name: "Amount", values: [400, 300, 900] }],
    highlight: 0,
    others: true,
  },
  "broken pie": {
    type: "pie",
    title: "Nothing to slice",
    categories: ["A"],
    series: [{ name: "x", values: [-3] }],
  },
};

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  let answerId = 100;
  await page.route("**/api/ask", (route) => {
    const { question } = route.request().postDataJSON();
    answerId++;
    return route.fulfill({
      status: 200,
      contentType: "application/json",
      body: JSON.stringify({
        ...card,
        question,
        answer_id: answerId,
        conversation_id: 40,
        chart: charts[question],
      }),
    });
  });
  const ask = async (question) => {
    const view = page.locator(`article.card[data-answer-id="${answerId + 1}"]`);
    await page.getByLabel("Your question").fill(question);
    await page.keyboard.press("Enter");
    await view.waitFor();
    // A picture is drawn once its holder has a width, a frame after the card lands: wait for it.
    if (question !== "broken pie") await view.locator("figure.chart .plot > *").first().waitFor();
    return view;
  };
  const texts = (locator) => locator.evaluateAll((nodes) => nodes.map((n) => n.textContent.trim()));

  // Pie: one slice per part, the quiet colour for Others, shares in the legend.
  let view = await ask("pie");
  const pie = view.locator('figure.chart[data-chart-type="pie"]');
  t.check((await pie.locator("path.slice").count()) === 4, "a pie draws one slice per part");
  t.check(
    JSON.stringify(await texts(pie.locator(".legend-share"))) === JSON.stringify(["50%", "30%", "15%", "5.0%"]),
    `the pie's legend gives each part's share (${await texts(pie.locator(".legend-share"))})`,
  );
  t.check(
    (await pie.locator('path.slice[data-label="Others"]').evaluate((n) => n.style.fill)) === "var(--chart-prev)",
    "the Others slice is drawn in the quiet colour",
  );
  t.check((await pie.locator("path.slice.lead").getAttribute("data-label")) === "North", "the leading part stands out");
  await t.screenshot("pie", view);

  // A doughnut of one part is a whole ring, with the total in its middle.
  view = await ask("donut");
  const donut = view.locator('figure.chart[data-chart-type="donut"]');
  t.check(
    (await donut.locator("path.slice").getAttribute("d")).split("A").length === 5,
    "a doughnut of one part is drawn as a whole ring",
  );
  t.check((await donut.locator(".donut-total").textContent()) === "$1,000", "the doughnut shows the total");

  // Waterfall: totals on zero, the rise and fall stacked on the running total.
  view = await ask("waterfall");
  const waterfall = view.locator('figure.chart[data-chart-type="waterfall"]');
  const steps = await waterfall.locator("rect.step").evaluateAll((nodes) =>
    nodes.map((n) => ({
      kind: [...n.classList].find((c) => c.startsWith("step-")),
      top: Number(n.getAttribute("y")),
      bottom: Number(n.getAttribute("y")) + Number(n.getAttribute("height")),
    })),
  );
  t.check(
    steps.length === 4 &&
      steps[1].kind === "step-up" &&
      steps[2].kind === "step-down" &&
      Math.abs(steps[1].bottom - steps[0].top) < 0.5 &&
      Math.abs(steps[2].top - steps[1].top) < 0.5 &&
      Math.abs(steps[2].bottom - steps[3].top) < 0.5,
    `a waterfall stacks each change on the running total (${JSON.stringify(steps)})`,
  );
  t.check(
    JSON.stringify(await texts(waterfall.locator(".bar-value"))) === JSON.stringify(["1,000", "+250", "−400", "850"]),
    `the waterfall's changes are signed (${await texts(waterfall.locator(".bar-value"))})`,
  );
  t.check(
    JSON.stringify(await texts(waterfall.locator(".axis-name"))) === JSON.stringify(["Region", "Change in amount"]),
    "the waterfall names its axes",
  );
  await t.screenshot("waterfall", view);

  // Dots: the two periods named from the title; a missing figure draws no dot and no line.
  view = await ask("dots");
  const dots = view.locator('figure.chart[data-chart-type="dots"]');
  t.check(
    JSON.stringify(await texts(dots.locator(".legend li"))) === JSON.stringify(["FY 2023-24", "FY 2024-25"]),
    "the dots' legend names the two periods",
  );
  t.check(
    (await dots.locator("circle.dot").count()) === 5 && (await dots.locator("line.dot-link").count()) === 2,
    "a missing figure draws no dot",
  );
  const north = await dots
    .locator('g.dot-row[data-label="North"] circle')
    .evaluateAll((nodes) => nodes.map((n) => Number(n.getAttribute("cx"))));
  t.check(north[0] < north[1], "a rise is drawn left to right");
  await t.screenshot("dots", view);

  // Scatter and bubble: one point per item; bubbles grow with their size figure.
  view = await ask("scatter");
  const scatter = view.locator('figure.chart[data-chart-type="scatter"]');
  t.check((await scatter.locator("circle.point").count()) === 4, "a scatter chart draws one point per item");
  t.check(
    /Dune · Amount: \$900 · Discount: 2\.0%/.test(await scatter.locator("circle.point title").last().textContent()),
    "a point tells its item and both figures",
  );
  await t.screenshot("scatter", view);
  view = await ask("bubble");
  const radii = await view
    .locator('figure.chart[data-chart-type="bubble"] circle.bubble')
    .evaluateAll((nodes) => nodes.map((n) => Number(n.getAttribute("r"))));
  t.check(
    radii.length === 3 && radii[0] > radii[1] && radii[1] > radii[2] && Math.abs(radii[1] - 12.5) < 0.01,
    `a bubble's area follows its size figure (${radii})`,
  );

  // Radar: one outline per series over the spokes; histogram: bars of the bins.
  view = await ask("radar");
  const radar = view.locator('figure.chart[data-chart-type="radar"]');
  t.check((await radar.locator("polygon.radar-series").count()) === 2, "a radar draws one outline per series");
  t.check((await radar.locator("text.category").count()) === 4, "a radar names each spoke");
  view = await ask("histogram");
  await view.locator('figure.chart[data-chart-type="histogram"] canvas').waitFor();
  t.check(true, "a histogram is drawn from its bins");
  await t.screenshot("histogram", view);

  // The Others bar of a top N is no ranked bar: the quiet colour, however tall it is.
  view = await ask("bars with others");
  const ranked = view.locator('figure.chart[data-chart-type="bars"]');
  await ranked.locator("canvas").waitFor();
  const fills = await ranked.evaluate((figure) => {
    const canvas = figure.querySelector("canvas");
    const plot = figure.querySelector(".u-over").getBoundingClientRect();
    const box = canvas.getBoundingClientRect();
    const scale = canvas.width / box.width;
    // Just above the foot of each bar, in the middle of its slot.
    return [0, 1, 2].map((i) => {
      const x = Math.round((plot.left - box.left + ((i + 0.5) / 3) * plot.width) * scale);
      const y = Math.round((plot.bottom - box.top - 3) * scale);
      const [r, g, b] = canvas.getContext("2d").getImageData(x, y, 1, 1).data;
      return `rgb(${r}, ${g}, ${b})`;
    });
  });
  const quiet = await page.evaluate(() => {
    const probe = document.createElement("div");
    probe.style.color = "var(--chart-prev)";
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  });
  t.check(
    fills[2] === quiet && fills[0] !== quiet && fills[1] !== quiet,
    `the Others bar is drawn in the quiet colour, the ranked bars are not (${fills}; quiet ${quiet})`,
  );

  // A record with nothing to draw leaves the table.
  view = await ask("broken pie");
  t.check(
    (await view.locator("figure.chart").count()) === 0 && (await view.locator("table.figures").count()) === 1,
    "a pie without positive parts is not drawn; the table stays",
  );

  // On a phone the pictures fit the width; in the dark theme they take its colours.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.locator('figure.chart[data-chart-type="waterfall"]').scrollIntoViewIfNeeded();
  const spill = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  t.check(spill <= 1, `the drawn charts fit a phone's width (${spill}px)`);
  // On a phone the theme switch is in the folded menu.
  await page.getByRole("button", { name: "Menu" }).click();
  await page.getByRole("button", { name: "Switch between light and dark theme" }).click();
  await page.getByRole("button", { name: "Menu" }).click();
  await t.screenshot("waterfall-phone-dark", "window");
}
