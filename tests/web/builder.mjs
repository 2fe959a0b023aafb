// The question builder's filters: each column offers the comparisons that suit its kind, a
// filter without its value is refused before anything is sent, and the filters travel in the
// choices and in the question's words.
import { readFileSync } from "node:fs";
import path from "node:path";
import { sourceDir } from "./harness.mjs";
import { firstSignIn, startNewQuestion } from "./steps.mjs";

const fixture = (name) => readFileSync(path.join(sourceDir, "tests", "web", "fixtures", name), "utf8");
const card = JSON.parse(fixture("card.json"));

function json(route, body) {
  return route.fulfill({
    status: 200,
    contentType: "application/json",
    body: JSON.stringify(body),
  });
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await page.route("**/api/sources", (route) =>
    json(route, {
      sources: [
        {
          id: 1,
          name: "Sample shop",
          plugin: "files",
          status: "healthy",
          kind: "file",
        },
      ],
    }),
  );
  await page.route("**/api/sources/1/vocabulary", (route) =>
    route.fulfill({
      status: 200,
      contentType: "application/json",
      body: fixture("vocabulary.json"),
    }),
  );
  const asked = [];
  await page.route("**/api/ask", (route) => {
    asked.push(route.request().postDataJSON());
    return json(route, { ...card, conversation_id: 9 });
  });

  await startNewQuestion(page);
  await page.getByRole("button", { name: "Build" }).click();
  const builder = page.locator(".builder");
  const addFilter = builder.getByRole("button", { name: "+ Add a filter" });
  await addFilter.waitFor();
  const rows = builder.locator(".filter-row");
  const offered = (row) => row.getByLabel("Comparison").locator("option").allInnerTexts();

  // A text column: no "more than"; a number column: no "contains"; a date column keeps "between".
  await addFilter.click();
  const region = rows.nth(0);
  const textOps = await offered(region);
  t.check(
    textOps.includes("contains") && textOps.includes("is one of") && !textOps.includes("is more than"),
    `a text column offers text comparisons (${textOps})`,
  );
  t.check((await region.locator("datalist option").count()) === 3, "a text column suggests its sample values");
  await region.getByLabel("Comparison").selectOption("in");
  await region.getByLabel("Value").fill("North, South,");

  await addFilter.click();
  const amount = rows.nth(1);
  await amount.getByLabel("Filter column").selectOption("amount");
  const numberOps = await offered(amount);
  t.check(
    numberOps.includes("is between") && !numberOps.includes("contains") && !numberOps.includes("starts with"),
    `a number column offers ordered comparisons (${numberOps})`,
  );
  await amount.getByLabel("Comparison").selectOption("between");
  t.check(await amount.getByLabel("Up to").isVisible(), "between asks for both ends");
  await amount.getByLabel("Value").fill("10");

  // A missing end is refused before anything is sent.
  const before = asked.length;
  await builder.getByRole("button", { name: "Ask this" }).click();
  const problem = builder.getByRole("alert");
  await problem.waitFor();
  t.check(
    /Amount is between: give both ends of the range/.test(await problem.innerText()) && asked.length === before,
    "a filter without its values is refused in the builder",
  );
  await amount.getByLabel("Up to").fill("200");

  await addFilter.click();
  const date = rows.nth(2);
  await date.getByLabel("Filter column").selectOption("order_date");
  await date.getByLabel("Comparison").selectOption("is_null");
  t.check(!(await date.getByLabel("Value").isVisible()), "is empty takes no value");
  await addFilter.click();
  await rows.nth(3).getByRole("button", { name: "Remove filter" }).click();
  t.check((await rows.count()) === 3, "a filter can be removed");
  await t.screenshot("builder-filters", "window");

  await builder.getByRole("button", { name: "Ask this" }).click();
  await page.locator("article.card").first().waitFor();
  const built = asked[before];
  t.check(
    JSON.stringify(built?.choices?.filters) ===
      JSON.stringify([
        {
          column: "region",
          op: "in",
          values: ["North", "South"],
          from: "user",
        },
        { column: "amount", op: "between", values: [10, 200], from: "user" },
        { column: "order_date", op: "is_null", from: "user" },
      ]),
    `the filters are sent in the choices, numbers as numbers (${JSON.stringify(built?.choices?.filters)})`,
  );
  t.check(
    built?.question ===
      "total Amount where Region is one of North, South and Amount is between 10 and 200 and Order date is empty",
    `the question says the filters in words (${built?.question})`,
  );
}
