#!/usr/bin/env python3
"""Writes accepted_<engine>.sql: ordinary analytical queries over a small sales schema, in each
engine's dialect, separated by lines of "----". Run from this folder; the output is committed."""

SCHEMA = {"postgres": "sales", "mysql": "shop", "mssql": "dbo", "oracle": "SALES"}

DIALECT = {
    "postgres": dict(
        limit=lambda q, n: f"{q} LIMIT {n}",
        month=lambda d: f"date_trunc('month', {d})",
        year=lambda d: f"EXTRACT(YEAR FROM {d})",
        recent=lambda d: f"{d} >= CURRENT_DATE - INTERVAL '30 days'",
        agg=lambda x: f"string_agg({x}, ', ' ORDER BY {x})",
        concat=lambda a, b: f"{a} || ' ' || {b}",
        median=lambda x: f"percentile_cont(0.5) WITHIN GROUP (ORDER BY {x})",
        ratio=lambda a, b: f"ROUND(100.0 * {a} / NULLIF({b}, 0), 2)",
        weekday=lambda d: f"to_char({d}, 'Dy')",
        ifnull=lambda a, b: f"COALESCE({a}, {b})",
    ),
    "mysql": dict(
        limit=lambda q, n: f"{q} LIMIT {n}",
        month=lambda d: f"DATE_FORMAT({d}, '%Y-%m')",
        year=lambda d: f"YEAR({d})",
        recent=lambda d: f"{d} >= DATE_SUB(CURDATE(), INTERVAL 30 DAY)",
        agg=lambda x: f"GROUP_CONCAT(DISTINCT {x} ORDER BY {x} SEPARATOR ', ')",
        concat=lambda a, b: f"CONCAT({a}, ' ', {b})",
        median=lambda x: f"AVG({x})",
        ratio=lambda a, b: f"ROUND(100 * {a} / NULLIF({b}, 0), 2)",
        weekday=lambda d: f"DAYNAME({d})",
        ifnull=lambda a, b: f"IFNULL({a}, {b})",
    ),
    "mssql": dict(
        limit=lambda q, n: q.replace("SELECT ", f"SELECT TOP ({n}) ", 1),
        month=lambda d: f"DATEFROMPARTS(YEAR({d}), MONTH({d}), 1)",
        year=lambda d: f"YEAR({d})",
        recent=lambda d: f"{d} >= DATEADD(day, -30, CAST(GETDATE() AS date))",
        agg=lambda x: f"STRING_AGG({x}, ', ') WITHIN GROUP (ORDER BY {x})",
        concat=lambda a, b: f"CONCAT({a}, ' ', {b})",
        median=lambda x: f"AVG(CAST({x} AS DECIMAL(18, 2)))",
        ratio=lambda a, b: f"ROUND(100.0 * {a} / NULLIF({b}, 0), 2)",
        weekday=lambda d: f"DATENAME(weekday, {d})",
        ifnull=lambda a, b: f"ISNULL({a}, {b})",
    ),
    "oracle": dict(
        limit=lambda q, n: f"{q} FETCH FIRST {n} ROWS ONLY",
        month=lambda d: f"TRUNC({d}, 'MM')",
        year=lambda d: f"EXTRACT(YEAR FROM {d})",
        recent=lambda d: f"{d} >= SYSDATE - 30",
        agg=lambda x: f"LISTAGG({x}, ', ') WITHIN GROUP (ORDER BY {x})",
        concat=lambda a, b: f"{a} || ' ' || {b}",
        median=lambda x: f"MEDIAN({x})",
        ratio=lambda a, b: f"ROUND(100 * {a} / NULLIF({b}, 0), 2)",
        weekday=lambda d: f"TO_CHAR({d}, 'DY')",
        ifnull=lambda a, b: f"NVL({a}, {b})",
    ),
}

DIMS = ["c.region", "c.segment", "p.category", "p.name", "e.last_name"]
MEASURES = [
    ("revenue", "SUM(i.quantity * i.unit_price)"),
    ("orders", "COUNT(DISTINCT o.order_id)"),
    ("units", "SUM(i.quantity)"),
]


def joins(s):
    return (f"{s}.orders o JOIN {s}.customers c ON c.customer_id = o.customer_id "
            f"JOIN {s}.order_items i ON i.order_id = o.order_id "
            f"JOIN {s}.products p ON p.product_id = i.product_id "
            f"LEFT JOIN {s}.employees e ON e.employee_id = o.employee_id")


def templates(engine):
    d = DIALECT[engine]
    s = SCHEMA[engine]
    j = joins(s)
    out = []

    def add(fn):
        out.append(fn)
        return fn

    add(lambda dim, name, m: d["limit"](
        f"SELECT {dim} AS label, {m} AS {name} FROM {j} GROUP BY {dim} ORDER BY {name} DESC", 10))
    add(lambda dim, name, m:
        f"SELECT {d['month']('o.order_date')} AS month, {m} AS {name} FROM {j} "
        f"WHERE {dim} IS NOT NULL GROUP BY {d['month']('o.order_date')} ORDER BY month")
    add(lambda dim, name, m:
        f"WITH ranked AS (SELECT {dim} AS label, {d['year']('o.order_date')} AS yr, {m} AS {name}, "
        f"ROW_NUMBER() OVER (PARTITION BY {d['year']('o.order_date')} ORDER BY {m} DESC) AS rn "
        f"FROM {j} GROUP BY {dim}, {d['year']('o.order_date')}) "
        f"SELECT yr, label, {name} FROM ranked WHERE rn = 1 ORDER BY yr")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {m} AS {name}, "
        f"{d['ratio'](m, f'SUM({m}) OVER ()')} AS share_pct FROM {j} GROUP BY {dim} "
        f"ORDER BY share_pct DESC")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {m} AS {name} FROM {j} GROUP BY {dim} HAVING {m} > 100 "
        f"ORDER BY {name} DESC")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {m} AS {name} FROM {j} WHERE {d['recent']('o.order_date')} "
        f"GROUP BY {dim} ORDER BY {name} DESC")
    add(lambda dim, name, m:
        f"SELECT CASE WHEN o.total >= 1000 THEN 'large' WHEN o.total >= 100 THEN 'medium' "
        f"ELSE 'small' END AS size_band, {m} AS {name} FROM {j} WHERE {dim} <> 'x' "
        f"GROUP BY CASE WHEN o.total >= 1000 THEN 'large' WHEN o.total >= 100 THEN 'medium' "
        f"ELSE 'small' END ORDER BY {name} DESC")
    add(lambda dim, name, m:
        f"WITH yearly AS (SELECT {d['year']('o.order_date')} AS yr, {m} AS {name} FROM {j} "
        f"WHERE {dim} IS NOT NULL GROUP BY {d['year']('o.order_date')}) "
        f"SELECT yr, {name}, {name} - LAG({name}) OVER (ORDER BY yr) AS change FROM yearly "
        f"ORDER BY yr")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, COUNT(*) AS customers FROM {s}.customers c "
        f"LEFT JOIN {s}.orders o ON o.customer_id = c.customer_id "
        f"LEFT JOIN {s}.order_items i ON i.order_id = o.order_id "
        f"LEFT JOIN {s}.products p ON p.product_id = i.product_id "
        f"LEFT JOIN {s}.employees e ON e.employee_id = o.employee_id "
        f"WHERE NOT EXISTS (SELECT 1 FROM {s}.payments pay WHERE pay.order_id = o.order_id) "
        f"GROUP BY {dim} ORDER BY customers DESC")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {d['ifnull'](m, '0')} AS {name} FROM {j} "
        f"GROUP BY {dim} ORDER BY label")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {d['agg']('c.city')} AS cities, {m} AS {name} FROM {j} "
        f"GROUP BY {dim}")
    add(lambda dim, name, m:
        f"SELECT 'this year' AS period, {m} AS {name} FROM {j} "
        f"WHERE {d['year']('o.order_date')} = 2024 AND {dim} IS NOT NULL "
        f"UNION ALL SELECT 'last year', {m} FROM {j} "
        f"WHERE {d['year']('o.order_date')} = 2023 AND {dim} IS NOT NULL")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {d['median']('o.total')} AS median_order, {m} AS {name} "
        f"FROM {j} GROUP BY {dim}")
    add(lambda dim, name, m:
        f"SELECT day_total.order_day, day_total.{name}, SUM(day_total.{name}) OVER "
        f"(ORDER BY day_total.order_day ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
        f"AS running_total FROM (SELECT o.order_date AS order_day, {m} AS {name} FROM {j} "
        f"WHERE {dim} IS NOT NULL GROUP BY o.order_date) day_total ORDER BY day_total.order_day")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {m} AS {name}, (SELECT COUNT(*) FROM {s}.products) "
        f"AS catalogue_size FROM {j} GROUP BY {dim}")
    add(lambda dim, name, m:
        f"SELECT {dim} AS label, {m} AS {name} FROM {j} WHERE o.customer_id IN "
        f"(SELECT pay.customer_id FROM {s}.payments pay WHERE pay.amount > 500) "
        f"GROUP BY {dim} ORDER BY {name} DESC")
    add(lambda dim, name, m:
        f"SELECT UPPER(TRIM({dim})) AS label, {d['concat']('e.first_name', 'e.last_name')} "
        f"AS rep, {m} AS {name} FROM {j} GROUP BY UPPER(TRIM({dim})), "
        f"{d['concat']('e.first_name', 'e.last_name')}")
    add(lambda dim, name, m:
        f"SELECT {d['weekday']('o.order_date')} AS weekday, {m} AS {name} FROM {j} "
        f"WHERE {dim} LIKE 'A%' GROUP BY {d['weekday']('o.order_date')} ORDER BY {name} DESC")
    add(lambda dim, name, m:
        f"SELECT label, {name}, RANK() OVER (ORDER BY {name} DESC) AS place FROM "
        f"(SELECT {dim} AS label, {m} AS {name} FROM {j} GROUP BY {dim}) totals "
        f"WHERE {name} > (SELECT AVG(o2.total) FROM {s}.orders o2)")
    add(lambda dim, name, m: d["limit"](
        f"SELECT {dim} AS label, COUNT(DISTINCT c.customer_id) AS buyers, {m} AS {name}, "
        f"AVG(o.total) AS avg_order, MIN(o.order_date) AS first_order, "
        f"MAX(o.order_date) AS last_order FROM {j} GROUP BY {dim} ORDER BY buyers DESC", 25))
    return out


def main():
    for engine in SCHEMA:
        queries = []
        for template in templates(engine):
            for dim in DIMS:
                for name, measure in MEASURES:
                    queries.append(template(dim, name, measure))
        with open(f"accepted_{engine}.sql", "w") as out:
            out.write("\n----\n".join(queries) + "\n")


if __name__ == "__main__":
    main()
