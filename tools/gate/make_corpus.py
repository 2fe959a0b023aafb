#!/usr/bin/env python3
"""Writes tests/fixtures/gate/accepted.sql: ordinary analytical SELECTs over the
three dataset tables the corpus test allows (ds_1_sales, ds_2_customers,
ds_3_products). Each query is followed by a line holding only "----"."""
import itertools
import pathlib

DIMS = ["region", "channel", "sales_rep"]
MEASURES = [("amount", "revenue"), ("quantity", "units"), ("discount", "discounts")]
SEGMENT_COLS = ["segment", "country"]

TEMPLATES = [
    # Plain aggregation and filters.
    "SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales GROUP BY {d} ORDER BY {a} DESC",
    "select {d}, avg({m}) as avg_{a} from ds_1_sales where order_date >= DATE '2024-01-01' group by {d}",
    "SELECT {d}, COUNT(*) AS orders, SUM({m}) AS {a}\nFROM ds_1_sales\nWHERE {m} > 0\nGROUP BY {d}\nHAVING COUNT(*) > 10\nORDER BY orders DESC\nLIMIT 20",
    "SELECT {d}, MIN({m}), MAX({m}), MEDIAN({m}) FROM ds_1_sales GROUP BY 1 ORDER BY 1",
    "SELECT {d}, quantile_cont({m}, 0.9) AS p90 FROM ds_1_sales GROUP BY ALL ORDER BY ALL",
    "SELECT DISTINCT {d} FROM ds_1_sales WHERE {d} IS NOT NULL ORDER BY {d}",
    "SELECT {d}, SUM({m}) FILTER (WHERE order_date >= DATE '2024-07-01') AS h2_{a} FROM ds_1_sales GROUP BY {d}",
    "SELECT {d}, ROUND(SUM({m}) / NULLIF(SUM(quantity), 0), 2) AS per_unit FROM ds_1_sales GROUP BY {d}",
    "SELECT {d}, COUNT(DISTINCT customer_id) AS buyers FROM ds_1_sales GROUP BY {d} ORDER BY buyers DESC LIMIT 5",
    "SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales WHERE {d} IN ('North', 'South') GROUP BY {d};",
    "SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales WHERE {d} ILIKE '%east%' GROUP BY {d} -- east only",
    "SELECT {d}, SUM(CASE WHEN {m} > 100 THEN 1 ELSE 0 END) AS big_orders FROM ds_1_sales GROUP BY {d}",
    "SELECT {d}, SUM({m})::DECIMAL(18, 2) AS {a} FROM ds_1_sales GROUP BY {d} ORDER BY {a} DESC NULLS LAST",
    "SELECT {d}, CAST(SUM({m}) AS DOUBLE) / COUNT(*) AS mean_{a} FROM ds_1_sales GROUP BY {d}",
    "SELECT {d}, string_agg(DISTINCT CAST(product_id AS VARCHAR), ', ') AS products FROM ds_1_sales GROUP BY {d}",
    # Dates.
    "SELECT date_trunc('month', order_date) AS month, SUM({m}) AS {a} FROM ds_1_sales GROUP BY 1 ORDER BY 1",
    "SELECT EXTRACT(YEAR FROM order_date) AS yr, {d}, SUM({m}) AS {a} FROM ds_1_sales GROUP BY yr, {d} ORDER BY yr, {d}",
    "SELECT strftime(order_date, '%Y-%m') AS period, SUM({m}) AS {a} FROM ds_1_sales GROUP BY period ORDER BY period",
    "SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales WHERE order_date BETWEEN DATE '2024-01-01' AND DATE '2024-03-31' GROUP BY {d}",
    "SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales WHERE order_date >= current_date - INTERVAL 90 DAY GROUP BY {d}",
    "SELECT dayname(order_date) AS weekday, AVG({m}) AS avg_{a} FROM ds_1_sales GROUP BY weekday ORDER BY avg_{a} DESC",
    "SELECT date_part('quarter', order_date) AS q, SUM({m}) FROM ds_1_sales GROUP BY q ORDER BY q",
    # Joins.
    "SELECT c.{s}, SUM(s.{m}) AS {a}\nFROM ds_1_sales s\nJOIN ds_2_customers c ON c.customer_id = s.customer_id\nGROUP BY c.{s}\nORDER BY {a} DESC",
    "SELECT c.{s}, p.category, SUM(s.{m}) AS {a} FROM ds_1_sales s LEFT JOIN ds_2_customers c ON s.customer_id = c.customer_id LEFT JOIN ds_3_products p ON p.product_id = s.product_id GROUP BY c.{s}, p.category",
    "SELECT p.category, SUM(s.{m}) AS {a} FROM ds_1_sales AS s INNER JOIN ds_3_products AS p USING (product_id) GROUP BY p.category",
    "SELECT c.name, COUNT(s.order_id) AS orders FROM ds_2_customers c LEFT OUTER JOIN ds_1_sales s ON s.customer_id = c.customer_id GROUP BY c.name HAVING COUNT(s.order_id) = 0",
    "SELECT s.{d}, c.{s}, SUM(s.{m}) FROM ds_1_sales s, ds_2_customers c WHERE s.customer_id = c.customer_id GROUP BY 1, 2",
    "SELECT c.{s}, AVG(s.{m}) AS avg_{a} FROM ds_2_customers c RIGHT JOIN ds_1_sales s ON s.customer_id = c.customer_id GROUP BY c.{s}",
    "SELECT p.product_name, SUM(s.quantity * p.unit_price) AS list_value FROM ds_1_sales s JOIN ds_3_products p ON p.product_id = s.product_id GROUP BY p.product_name ORDER BY list_value DESC LIMIT 10",
    "SELECT c.{s}, s.{d}, COUNT(*) FROM ds_1_sales s FULL OUTER JOIN ds_2_customers c ON s.customer_id = c.customer_id GROUP BY ALL",
    "SELECT s.order_id, c.name FROM ds_1_sales s SEMI JOIN ds_2_customers c ON s.customer_id = c.customer_id WHERE s.{m} > 50",
    "SELECT c.customer_id FROM ds_2_customers c ANTI JOIN ds_1_sales s ON s.customer_id = c.customer_id",
    # Subqueries.
    "SELECT {d}, {a} FROM (SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales GROUP BY {d}) t WHERE {a} > (SELECT AVG({m}) FROM ds_1_sales)",
    "SELECT * FROM ds_1_sales WHERE customer_id IN (SELECT customer_id FROM ds_2_customers WHERE {s} = 'Retail') ORDER BY {m} DESC LIMIT 50",
    "SELECT c.name FROM ds_2_customers c WHERE EXISTS (SELECT 1 FROM ds_1_sales s WHERE s.customer_id = c.customer_id AND s.{m} > 1000)",
    "SELECT {d}, (SELECT COUNT(*) FROM ds_3_products) AS product_count, SUM({m}) FROM ds_1_sales GROUP BY {d}",
    "SELECT order_id, {m}, {m} - (SELECT AVG({m}) FROM ds_1_sales) AS diff FROM ds_1_sales ORDER BY diff DESC LIMIT 10",
    # CTEs.
    "WITH totals AS (\n  SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales GROUP BY {d}\n)\nSELECT {d}, {a}, {a} / SUM({a}) OVER () AS share FROM totals ORDER BY share DESC",
    "WITH monthly AS (SELECT date_trunc('month', order_date) AS month, SUM({m}) AS {a} FROM ds_1_sales GROUP BY 1), ranked AS (SELECT month, {a}, rank() OVER (ORDER BY {a} DESC) AS r FROM monthly) SELECT * FROM ranked WHERE r <= 3",
    "with buyers as (select customer_id, sum({m}) as spend from ds_1_sales group by customer_id)\nselect c.{s}, avg(b.spend) from buyers b join ds_2_customers c on c.customer_id = b.customer_id group by c.{s}",
    "WITH \"TopRegions\" AS (SELECT {d} FROM ds_1_sales GROUP BY {d} ORDER BY SUM({m}) DESC LIMIT 3) SELECT * FROM \"TopRegions\"",
    "WITH first_orders AS (SELECT customer_id, MIN(order_date) AS first_date FROM ds_1_sales GROUP BY customer_id) SELECT date_trunc('month', first_date) AS cohort, COUNT(*) FROM first_orders GROUP BY cohort ORDER BY cohort",
    "WITH RECURSIVE months AS (SELECT DATE '2024-01-01' AS m UNION ALL SELECT m + INTERVAL 1 MONTH FROM months WHERE m < DATE '2024-12-01') SELECT months.m, SUM(s.{m}) FROM months LEFT JOIN ds_1_sales s ON date_trunc('month', s.order_date) = months.m GROUP BY months.m ORDER BY months.m",
    "WITH a AS (SELECT {d}, SUM({m}) AS x FROM ds_1_sales GROUP BY {d}), b AS (SELECT {d}, x FROM a WHERE x > 0) SELECT * FROM b ORDER BY x DESC",
    # Window functions and QUALIFY.
    "SELECT order_id, {d}, {m}, SUM({m}) OVER (PARTITION BY {d} ORDER BY order_date ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS running_{a} FROM ds_1_sales",
    "SELECT order_id, {m}, lag({m}) OVER (ORDER BY order_date) AS previous, lead({m}, 2) OVER (ORDER BY order_date) AS next_two FROM ds_1_sales",
    "SELECT {d}, order_id, {m} FROM ds_1_sales QUALIFY row_number() OVER (PARTITION BY {d} ORDER BY {m} DESC) = 1",
    "SELECT {d}, order_date, AVG({m}) OVER (PARTITION BY {d} ORDER BY order_date ROWS BETWEEN 6 PRECEDING AND CURRENT ROW) AS moving_avg FROM ds_1_sales",
    "SELECT customer_id, {m}, ntile(4) OVER (ORDER BY {m}) AS quartile, percent_rank() OVER (ORDER BY {m}) AS pct FROM ds_1_sales",
    "SELECT {d}, order_id, dense_rank() OVER w AS r, cume_dist() OVER w AS cd FROM ds_1_sales WINDOW w AS (PARTITION BY {d} ORDER BY {m} DESC)",
    "SELECT {d}, first_value({m}) OVER (PARTITION BY {d} ORDER BY order_date) AS first_{a}, last_value({m}) OVER (PARTITION BY {d} ORDER BY order_date RANGE BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) AS last_{a} FROM ds_1_sales",
    "SELECT * FROM ds_1_sales QUALIFY rank() OVER (PARTITION BY customer_id ORDER BY order_date DESC) <= 3",
    # Grouping sets, rollup, cube.
    "SELECT {d}, channel, SUM({m}) AS {a} FROM ds_1_sales GROUP BY ROLLUP ({d}, channel) ORDER BY {d}, channel",
    "SELECT {d}, product_id, SUM({m}) FROM ds_1_sales GROUP BY CUBE ({d}, product_id)",
    "SELECT {d}, channel, SUM({m}), GROUPING({d}) AS g FROM ds_1_sales GROUP BY GROUPING SETS (({d}, channel), ({d}), ())",
    "SELECT COALESCE({d}, 'All') AS {d}, SUM({m}) FROM ds_1_sales GROUP BY ROLLUP({d})",
    # PIVOT and UNPIVOT.
    "SELECT * FROM ds_1_sales PIVOT (SUM({m}) FOR {d} IN ('North', 'South', 'East', 'West'))",
    "SELECT * FROM (PIVOT ds_1_sales ON {d} USING SUM({m}) GROUP BY channel)",
    "SELECT * FROM (SELECT {d}, channel, {m} FROM ds_1_sales) PIVOT (AVG({m}) FOR channel IN ('Online', 'Store'))",
    "SELECT * FROM (UNPIVOT (SELECT order_id, amount, discount FROM ds_1_sales) ON amount, discount INTO NAME metric VALUE val)",
    "SELECT * FROM ds_1_sales UNPIVOT ({a}_value FOR metric IN (amount, quantity))",
    "WITH p AS (PIVOT ds_1_sales ON {d} USING SUM({m})) SELECT * FROM p",
    # Set operations.
    "SELECT {d} FROM ds_1_sales WHERE {m} > 100 UNION SELECT {d} FROM ds_1_sales WHERE quantity > 10",
    "SELECT customer_id FROM ds_1_sales INTERSECT SELECT customer_id FROM ds_2_customers WHERE {s} = 'Retail'",
    "SELECT customer_id FROM ds_2_customers EXCEPT SELECT customer_id FROM ds_1_sales",
    "SELECT 'sales' AS source, COUNT(*) FROM ds_1_sales UNION ALL SELECT 'customers', COUNT(*) FROM ds_2_customers UNION ALL SELECT 'products', COUNT(*) FROM ds_3_products",
    # Other everyday forms.
    "SELECT * EXCLUDE (discount) FROM ds_1_sales WHERE {m} IS NOT NULL LIMIT 100",
    "SELECT {d}, list({m} ORDER BY order_date) AS history FROM ds_1_sales GROUP BY {d}",
    "SELECT DISTINCT ON ({d}) {d}, order_id, {m} FROM ds_1_sales ORDER BY {d}, {m} DESC",
    "SELECT {d}, regexp_replace({d}, '[^A-Za-z]', '', 'g') AS clean FROM ds_1_sales GROUP BY {d}",
    "SELECT u.x, COUNT(*) FROM ds_1_sales, unnest([1, 2, 3]) AS u(x) GROUP BY u.x",
    "SELECT c.{s}, corr(s.{m}, s.quantity) AS r FROM ds_1_sales s JOIN ds_2_customers c USING (customer_id) GROUP BY c.{s}",
    "SELECT upper(c.country) AS country, approx_count_distinct(s.order_id) FROM ds_2_customers c JOIN ds_1_sales s ON s.customer_id = c.customer_id GROUP BY 1",
    "SELECT {d}, SUM({m}) AS {a}, SUM({m}) * 100.0 / SUM(SUM({m})) OVER () AS pct_of_total FROM ds_1_sales GROUP BY {d} ORDER BY pct_of_total DESC",
    "SELECT order_id, CASE WHEN {m} >= 1000 THEN 'large' WHEN {m} >= 100 THEN 'medium' ELSE 'small' END AS size FROM ds_1_sales LIMIT 100 OFFSET 100",
    "SELECT greatest(MAX({m}), 0) AS top, least(MIN({m}), 0) AS bottom FROM ds_1_sales",
    "SELECT {d}, SUM({m}) AS {a} FROM ds_1_sales /* grouped by area */ GROUP BY {d}",
    "SELECT  {d} ,  SUM( {m} )  FROM  \"ds_1_sales\"  GROUP  BY  {d}",
    "SELECT {d}, date_diff('day', MIN(order_date), MAX(order_date)) AS span_days FROM ds_1_sales GROUP BY {d}",
]

def main() -> None:
    out = []
    for idx, template in enumerate(TEMPLATES):
        # Three variants per template, varying the dimension, measure and segment.
        for variant in range(3):
            d = DIMS[(idx + variant) % len(DIMS)]
            m, a = MEASURES[(idx + 2 * variant) % len(MEASURES)]
            s = SEGMENT_COLS[(idx + variant) % len(SEGMENT_COLS)]
            q = template.format(d=d, m=m, a=a, s=s)
            if q not in out:
                out.append(q)
    path = pathlib.Path(__file__).resolve().parents[2] / "tests/fixtures/gate/accepted.sql"
    path.write_text("".join(q + "\n----\n" for q in out))
    print(f"{len(out)} queries written to {path}")

if __name__ == "__main__":
    main()
