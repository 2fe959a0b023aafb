// The answer card as the client draws it from the JSON of the asking endpoints, with those
// endpoints answered by the test (the engine's own answers are the asking suite's): headline,
// facts, reading, chart with its sample-data label, table with totals, SQL, follow-ups,
// feedback, errors, and a conversation opened again from its stored answers.
import { readFileSync } from "node:fs";
import path from "node:path";
import { sourceDir } from "./harness.mjs";
import { firstSignIn, startNewQuestion } from "./steps.mjs";

const card = JSON.parse(readFileSync(path.join(sourceDir, "tests", "web", "fixtures", "card.json"), "utf8"));

function json(route, status, body) {
  return route.fulfill({
    status,
    contentType: "application/json",
    body: JSON.stringify(body),
  });
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);

  const asked = [];
  await page.route("**/api/ask", async (route) => {
    const body = route.request().postDataJSON();
    asked.push(body);
    if (body.sql) {
      return json(route, 200, {
        conversation_id: 8,
        question_id: 30,
        answer_id: 31,
        result_id: "r00000000000000ff",
        columns: [
          { name: "region", db_type: "VARCHAR", kind: "text" },
          { name: "n", db_type: "BIGINT", kind: "number" },
        ],
        rows: [
          ["North", 2],
          ["South", 1],
        ],
        row_count: 2,
        truncated: false,
        sql: body.sql,
        chart: null,
        notes: [],
        query_ms: 4,
      });
    }
    if (body.question === "weather by region") {
      // The data cannot answer it: a declined card, stored with an id like any answer.
      return json(route, 200, {
        ...card,
        question: body.question,
        conversation_id: 7,
        answer_id: 41,
        status: "unanswerable",
        headline: "This data cannot answer that question.",
        supporting: "There is no weather data here.",
        chart: null,
        table: null,
      });
    }
    if (body.question === "blorp by region") {
      // No model here: the help names what was read, what was not, and ready questions.
      return json(route, 422, {
        error: {
          code: "KS3-4004",
          message: "no AI model is used here; this question needs one",
          detail: "Your administrator has chosen not to use an AI model, so Kestrane answers the questions it can read by itself.",
          request_id: "x",
          extra: {
            answer_id: 43,
            conversation_id: 7,
            question_id: 44,
            no_model: true,
            example: "sales this month",
            understood: ["by region"],
            not_understood: ["blorp"],
            suggestions: [
              { label: "Sales this month", kind: "reader", choices: { table: "orders" } },
              { label: "Words only", kind: "reader", choices: null },
            ],
          },
        },
      });
    }
    if (body.question === "too many") {
      return json(route, 429, {
        error: {
          code: "KS3-1007",
          message: "too many questions in the last hour for your role",
          request_id: "x",
        },
      });
    }
    // A slow answer, so that the progress line shows.
    await new Promise((r) => setTimeout(r, 1500));
    return json(route, 200, {
      ...card,
      question: body.question,
      conversation_id: 7,
    });
  });
  const feedback = [];
  await page.route("**/api/answers/11/feedback", (route) => {
    feedback.push(route.request().postDataJSON());
    if (feedback.length === 1) return json(route, 200, { feedback_id: 1, message: "Thanks." });
    // A better reading was picked: the question is asked again with it.
    return json(route, 200, {
      feedback_id: 2,
      review_item_id: 5,
      message: "Here is the corrected answer. It is marked “Not yet reviewed” until your admin approves it.",
      answer: { ...card, answer_id: 13, parent_answer_id: 11, not_reviewed: true, headline: "North leads this year." },
    });
  });
  await page.route("**/api/answers/11/alternatives?*", (route) =>
    json(route, 200, {
      answer_id: 11,
      problem: new URL(route.request().url()).searchParams.get("problem"),
      alternatives: [
        {
          id: "a2",
          label: "This year",
          detail: "instead of all time",
          headline: "North leads this year.",
          value_text: "120",
          status: "ok",
          choices: {},
        },
      ],
      none: "None of these. Ask my admin.",
    }),
  );
  await page.route("**/api/answers/11/choices", (route) =>
    json(route, 200, {
      ...card,
      answer_id: 12,
      parent_answer_id: 11,
      question: "top 2 regions",
      chart: {
        ...card.chart,
        type: "tiles",
        tiles: [{ label: "North", value: 250.5, text: "250.50" }],
      },
    }),
  );
  await page.route("**/api/conversations?*", (route) =>
    json(route, 200, {
      conversations: [
        {
          id: 7,
          user_id: 1,
          title: "total amount by region",
          created_at: "2026-01-01T00:00:00Z",
          updated_at: "2026-01-01T00:00:00Z",
          questions: 1,
        },
      ],
      total: 1,
    }),
  );
  const stored = {
    id: 11,
    question_id: 21,
    source_id: 1,
    choices: {},
    sql: card.sql,
    ran_sql: card.sql,
    headline: card.headline,
    explanation: card.how,
    chart: JSON.stringify(card.chart),
    summary_chips: card.summary_chips,
    next_questions: [],
    status: "ok",
    not_reviewed: false,
    result_key: "r00112233445566aa",
    row_count: 3,
    truncated: false,
    llm_ms: 0,
    query_ms: 3,
    created_at: "2026-01-01T00:00:00Z",
  };
  const conversationChanges = [];
  await page.route("**/api/conversations/7", (route) => {
    if (route.request().method() !== "GET") {
      conversationChanges.push([route.request().method(), route.request().postDataJSON()]);
      return json(route, 200, { ok: true });
    }
    return json(route, 200, {
      conversation: {
        id: 7,
        user_id: 1,
        title: "total amount by region",
        created_at: "2026-01-01T00:00:00Z",
        updated_at: "2026-01-01T00:00:00Z",
      },
      items: [
        {
          question: {
            id: 21,
            conversation_id: 7,
            user_id: 1,
            source_id: 1,
            text: "total amount by region",
            asked_by: "typed",
            created_at: "2026-01-01T00:00:00Z",
          },
          answer: stored,
          answers: 1,
        },
      ],
      trust: {},
      total: 1,
    });
  });
  const exports = [];
  await page.route("**/api/answers/11/export", (route) => {
    exports.push(route.request().postDataJSON());
    return json(route, 200, { ok: true });
  });
  await page.route("**/api/results/*", (route) =>
    json(route, 410, {
      error: {
        code: "KS3-2008",
        message: "this answer's result is no longer kept; ask again",
        request_id: "x",
      },
    }),
  );

  // Asking: progress while it runs, then the card.
  await page.getByLabel("Your question").fill("total amount by region");
  await page.keyboard.press("Enter");
  await page.getByText(/Working on it/).waitFor();
  t.check(true, "a running question shows its progress");
  await t.screenshot("asking-progress", "window");
  const view = page.locator("article.card").first();
  await view.waitFor();
  t.check(
    asked[0].question === "total amount by region" &&
      asked[0].conversation_id === 0 &&
      asked[0].asked_by === "typed" &&
      asked[0].source_id === 0,
    `the question is sent as typed, in a new conversation (${JSON.stringify(asked[0])})`,
  );
  t.check(new URL(page.url()).pathname === "/c/7", "the address names the conversation");
  t.check((await view.locator(".headline").innerText()) === card.headline, "the card shows the headline");
  t.check(
    (await view.locator(".chips li").allInnerTexts()).some((c) => /Top\s+North/.test(c)),
    "the card shows the summary facts",
  );
  t.check(
    (await view.locator(".chip-reading").allInnerTexts()).includes("Total amount"),
    "the card shows how the question was read",
  );
  await view.locator("figure.chart canvas").first().waitFor();
  t.check(
    /Sample data/.test(await view.locator("figure.chart figcaption").innerText()),
    "a chart of sample data says so",
  );
  const cells = await view.locator("table.figures tbody tr").first().locator("td").allInnerTexts();
  t.check(cells.join("|") === "North|250.50", `the table shows the figures in their unit (${cells.join("|")})`);
  t.check(
    (await view.locator("table.figures tfoot td").allInnerTexts()).join("|") === "Total|584.75",
    "the table shows its totals row",
  );
  t.check((await view.locator("details.sql").count()) === 1, "the SQL sent to an administrator is offered");
  await t.screenshot("answer-card", view);

  // The figures download as CSV, a text cell that a spreadsheet would run guarded, and the
  // server is told.
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    view.getByRole("button", { name: "Download CSV" }).click(),
  ]);
  const csv = readFileSync(await download.path(), "utf8");
  t.check(
    download.suggestedFilename() === "answer-11.csv" &&
      csv === "Region,Amount\r\nNorth,250.5\r\nEast,196.25\r\nSouth,150.5\r\n'=2+3,-12.5\r\nTotal,584.75\r\n",
    `the table downloads as CSV (${JSON.stringify(csv)})`,
  );
  await page.waitForTimeout(200);
  t.check(exports[0]?.format === "csv", "the download is reported");

  // Feedback: a thumbs up, then (on a second look) what was wrong.
  await view.getByRole("button", { name: /Right/ }).click();
  await view.locator(".feedback .notice-ok").waitFor();
  t.check(feedback[0]?.verdict === "up", "a thumbs up sends the verdict up");
  await view.locator(".feedback").scrollIntoViewIfNeeded();
  await t.screenshot("feedback", "window");

  // A follow-up from the card asks again with its choices.
  await view.getByRole("button", { name: "Top 2 regions" }).click();
  await page.locator("article.card").nth(1).waitFor();
  t.check(
    (await page.locator("article.card").nth(1).locator(".tile").count()) === 1,
    "a follow-up adds its card, here with figure tiles",
  );

  // A second question continues the conversation; a refusal shows its message.
  await page.getByLabel("Your question").fill("too many");
  await page.getByRole("button", { name: "Ask", exact: true }).click();
  const alert = page.getByRole("alert");
  await alert.waitFor();
  t.check(asked[1]?.conversation_id === 7, "a further question continues the conversation");
  t.check(/too many questions in the last hour/i.test(await alert.innerText()), "a refused question shows why");

  // A declined question has no answer to judge: no "Was this right?" under it.
  await page.getByLabel("Your question").fill("weather by region");
  await page.getByRole("button", { name: "Ask", exact: true }).click();
  const declined = page.locator('article.card[data-answer-id="41"]');
  await declined.waitFor();
  t.check(
    (await declined.locator(".headline").innerText()) === "This data cannot answer that question." &&
      (await declined.locator(".feedback").count()) === 0,
    "a declined card offers no feedback",
  );

  // Without a model the declined card says what was read and what was not, and offers the ready
  // questions that can be tapped; no address or connection error of the model is shown.
  await page.getByLabel("Your question").fill("blorp by region");
  await page.getByRole("button", { name: "Ask", exact: true }).click();
  const helped = page.locator('article.card[data-answer-id="43"]');
  await helped.waitFor();
  const helpText = await helped.innerText();
  t.check(
    helpText.includes("Understood: by region.") && helpText.includes("Not understood: \u201cblorp\u201d."),
    `the no-model help says what was understood and what was not (${helpText})`,
  );
  const offered = await helped.locator(".ask-next button").allInnerTexts();
  t.check(
    offered.length === 1 && offered[0] === "Sales this month",
    `the ready questions with choices are offered to tap (${offered.join(", ")})`,
  );
  t.check(
    (await helped.locator(".feedback").count()) === 0 && !/11434|127\.0\.0\.1|connect/i.test(helpText),
    "the no-model help shows no feedback and no model address",
  );

  // The conversation opened again from the list: stored answer, kept rows gone; its table is
  // drawn again from the stored chart.
  await startNewQuestion(page);
  await page.locator('.conv-list a[href="/c/7"]').click();
  const again = page.locator("article.card").first();
  await again.waitFor();
  t.check(
    (await again.locator(".headline").innerText()) === card.headline,
    "the reopened conversation shows the stored answer",
  );
  await again.locator("figure.chart canvas").first().waitFor();
  const reopenedRows = (await again.locator("table.figures tbody tr").allInnerTexts()).join(" | ");
  t.check(
    reopenedRows === "North\t250.50 | East\t196.25 | South\t150.50",
    `the reopened answer's table needs no kept rows (${reopenedRows})`,
  );
  await again.getByRole("button", { name: /Wrong/ }).click();
  await again.getByLabel("What was wrong?").selectOption("time_period");
  await again.getByRole("radio", { name: /This year/ }).check();
  t.check(
    await again.getByRole("radio", { name: "None of these. Ask my admin." }).isVisible(),
    "none of the readings can be said too",
  );
  await again.getByLabel("Comment").fill("It should be this year only");
  await again.getByRole("button", { name: "Send" }).click();
  await again.locator(".feedback .notice-ok").waitFor();
  t.check(
    feedback[1]?.verdict === "down" &&
      feedback[1]?.problem === "time_period" &&
      feedback[1]?.alternative === "a2" &&
      feedback[1]?.comment === "It should be this year only",
    `a thumbs down sends what was wrong, the reading picked and the comment (${JSON.stringify(feedback[1])})`,
  );
  const fixed = page.locator('article.card[data-answer-id="13"]');
  await fixed.waitFor();
  t.check(
    (await fixed.locator(".headline").innerText()) === "North leads this year." &&
      (await fixed.locator(".badge-warn").innerText()) === "Not yet reviewed",
    "the corrected answer follows, marked not yet reviewed",
  );
  await t.screenshot("conversation-reopened", "window");
  await page.getByRole("button", { name: "Rename" }).click();
  await page.getByLabel("Conversation title").fill("Regions this year");
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.getByRole("heading", { name: "Regions this year" }).waitFor();
  t.check(
    conversationChanges[0]?.[0] === "PUT" && conversationChanges[0][1].title === "Regions this year",
    "a conversation is renamed",
  );

  // A new conversation offers the home page's suggested questions: a tap asks, × hides.
  const hidden = [];
  await page.route("**/api/home?*", (route) =>
    json(route, 200, {
      cards: [],
      suggested: [
        {
          question: "sales by month",
          choices: { version: 1, grain: "month" },
          source_id: 0,
          source_name: "",
          kind: "trend",
          read_by: "parser",
          uses: 3,
        },
        {
          question: "top 5 customers",
          choices: { version: 1, top: 5 },
          source_id: 0,
          source_name: "",
          kind: "top",
          read_by: "parser",
          uses: 1,
        },
      ],
      hidden: 0,
      state: "ready",
    }),
  );
  await page.route("**/api/home/suggestions/hide", (route) => {
    hidden.push(route.request().postDataJSON());
    return json(route, 200, { ok: true });
  });
  await startNewQuestion(page);
  await page.getByRole("button", { name: "top 5 customers", exact: true }).waitFor();
  // The click returns before the page has sent the request; wait until the route has answered it.
  const hideSent = page.waitForResponse("**/api/home/suggestions/hide");
  await page.getByRole("button", { name: "Hide “top 5 customers”" }).click();
  await hideSent;
  t.check(hidden[0]?.question === "top 5 customers", "hiding a suggested question tells the server");
  const before = asked.length;
  await page.getByRole("button", { name: "sales by month", exact: true }).click();
  await page.locator("article.card").first().waitFor();
  const tapped = asked[before];
  t.check(
    tapped?.asked_by === "tap" && tapped.choices?.grain === "month" && tapped.question === "sales by month",
    `a tapped suggestion is asked with its choices (${JSON.stringify(tapped)})`,
  );

  // The question builder: ready-made cards and a question made from chips, sent as choices.
  await page.route("**/api/sources", (route) =>
    json(route, 200, { sources: [{ id: 1, name: "Sample shop", plugin: "files", status: "healthy", kind: "file" }] }),
  );
  await page.route("**/api/sources/1/vocabulary", (route) =>
    json(route, 200, {
      source: { id: 1, name: "Sample shop", kind: "file", plugin: "files" },
      roles: { measure: "amount", date: "", grouping: "region", guessed: true },
      tables: [
        {
          ref: "sales",
          label: "Sales",
          rows: 6,
          kind: "table",
          columns: [
            {
              name: "region",
              chat_name: "Region",
              kind: "text",
              badge: "ABC",
              role: "grouping",
              meaning: "",
              personal: false,
              synonyms: [],
              samples: ["North"],
            },
            {
              name: "amount",
              chat_name: "Amount",
              kind: "number",
              badge: "123",
              role: "measure",
              meaning: "",
              personal: false,
              synonyms: [],
              samples: [],
              agg: "sum",
            },
          ],
        },
      ],
      measures: [],
      periods: [{ phrase: "last month", label: "Last month", start: "2026-11-01", end: "2026-12-01" }],
      cards: [
        {
          id: "winning",
          title: "Who's winning",
          question: "top 5 region by amount",
          choices: { v: 1, table: "sales", output: "ranking" },
        },
      ],
      aggregations: [
        { id: "sum", label: "total" },
        { id: "avg", label: "average" },
      ],
      operators: [],
      outputs: [
        { id: "number", label: "One figure" },
        { id: "ranking", label: "Ranking" },
      ],
      charts: [{ id: "bars", label: "Bars" }],
      data_range: null,
      builder_periods: [],
      grains: ["day", "week", "month", "quarter", "fy", "year"],
      shortcuts: [],
      fy_start_month: 4,
    }),
  );
  await startNewQuestion(page);
  await page.getByRole("button", { name: "Build" }).click();
  await page.getByRole("button", { name: "Who's winning" }).waitFor();
  t.check((await page.getByLabel("Data source").inputValue()) === "1", "the builder works on a chosen source");
  await page.locator(".builder").getByLabel("Split by").selectOption("region");
  await page.locator(".builder").getByLabel("Period").selectOption("last month");
  await page.locator(".builder").getByLabel("Top").fill("2");
  await t.screenshot("builder", "window");
  const count = asked.length;
  await page.getByRole("button", { name: "Ask this" }).click();
  await page.locator("article.card").first().waitFor();
  const built = asked[count];
  t.check(
    built?.asked_by === "build" &&
      built.question === "top 2 total Amount by Region last month" &&
      built.choices.table === "sales" &&
      built.choices.measures[0].column === "amount" &&
      built.choices.measures[0].agg === "sum" &&
      built.choices.groupings[0].column === "region" &&
      built.choices.period.start === "2026-11-01" &&
      built.choices.output === "ranking" &&
      built.choices.top.n === 2,
    `a built question is sent with its choices (${JSON.stringify(built)})`,
  );

  // A reading chip changes the answer: the split by region is dropped and asked again.
  const rerun = [];
  await page.unroute("**/api/answers/11/choices");
  await page.route("**/api/answers/11/choices", (route) => {
    rerun.push(route.request().postDataJSON());
    return json(route, 200, { ...card, answer_id: 14, question: "total amount", table: null, chart: null });
  });
  const builtCard = page.locator('article.card[data-answer-id="11"]').last();
  await builtCard.getByRole("button", { name: "by region" }).click();
  await builtCard.getByLabel("Change “by region”").selectOption("");
  await builtCard.getByRole("button", { name: "Ask again" }).click();
  await page.locator('article.card[data-answer-id="14"]').waitFor();
  t.check(
    rerun[0]?.asked_by === "chip" &&
      rerun[0].choices.groupings.length === 0 &&
      rerun[0].choices.measures[0].column === "amount",
    `a changed reading chip asks again with the changed choices (${JSON.stringify(rerun[0])})`,
  );

  // A power user or administrator can ask with one SQL query on a chosen source.
  await startNewQuestion(page);
  await page.getByLabel("SQL").check();
  await page.getByLabel("Your question").fill("SELECT region, COUNT(*) AS n\nFROM sales GROUP BY region");
  await page.getByLabel("Your question").press("Enter");
  t.check((await page.getByLabel("Your question").inputValue()).endsWith("\n"), "in SQL mode Enter starts a new line");
  await page.getByLabel("Your question").fill("SELECT region, COUNT(*) AS n FROM sales GROUP BY region");
  await page.getByLabel("Data source").selectOption("0");
  await page.getByLabel("Your question").press("Control+Enter");
  t.check(/Choose the data source/.test(await page.getByRole("alert").innerText()), "a query needs a chosen source");
  await page.getByLabel("Data source").selectOption("1");
  const before2 = asked.length;
  await page.getByLabel("Your question").press("Control+Enter");
  const sqlCard = page.locator('article.card[data-answer-id="31"]');
  await sqlCard.waitFor();
  t.check(
    asked[before2]?.sql === "SELECT region, COUNT(*) AS n FROM sales GROUP BY region" && asked[before2].source_id === 1,
    `a query is sent as SQL on the chosen source (${JSON.stringify(asked[before2])})`,
  );
  t.check(
    (await sqlCard.locator(".headline").innerText()) === "2 rows" &&
      (await sqlCard.locator("table.figures tbody tr").count()) === 2,
    "the query's rows are shown",
  );

  // On a phone the card fits the width; its table scrolls inside its own frame.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.locator('article.card[data-answer-id="31"]').scrollIntoViewIfNeeded();
  const spill = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  t.check(spill <= 1, `an answer fits a phone's width (${spill}px)`);
  await t.screenshot("answer-phone", "window");
  await page.setViewportSize({ width: 1280, height: 860 });

  // The dark theme draws the card with its own colours.
  await page.getByRole("button", { name: "Switch between light and dark theme" }).click();
  await t.screenshot("conversation-dark", "window");
}
