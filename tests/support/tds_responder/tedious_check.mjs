// Checks the scripted SQL Server with tedious, a TDS client written apart from the one the
// connector uses, so a fault in the server cannot hide a fault in the connector. The test that
// runs this starts two servers scripted alike (see tds_responder_check_test.cc): one without
// encryption, one with TLS whose certificate the CA file signed for 127.0.0.1.
//   node tedious_check.mjs PLAIN_PORT TLS_PORT CA_FILE
// Each server answers "FROM t" with typed rows, "FROM secret" with error 229 and "FROM slow"
// with a batch that never ends; its password is "secret".
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import tedious from "tedious";

const { Connection, Request } = tedious;
const [plainPort, tlsPort, caFile] = process.argv.slice(2);
const ca = readFileSync(caFile);

const servers = [
  { name: "without encryption", port: Number(plainPort), encrypt: false },
  { name: "over TLS", port: Number(tlsPort), encrypt: true },
];

function connect(server, { password = "secret", requestTimeout = 30000 } = {}) {
  const connection = new Connection({
    server: "127.0.0.1",
    authentication: { type: "default", options: { userName: "reader", password } },
    options: {
      port: server.port,
      database: "Sales",
      appName: "tedious-check",
      encrypt: server.encrypt,
      trustServerCertificate: false,
      cryptoCredentialsDetails: { ca },
      connectTimeout: 30000,
      requestTimeout,
    },
  });
  return new Promise((resolve, reject) => {
    connection.connect((err) => (err ? reject(err) : resolve(connection)));
  });
}

// One SQL batch: its columns' metadata and its rows' values.
function run(connection, sql) {
  return new Promise((resolve, reject) => {
    let columns = [];
    const rows = [];
    const request = new Request(sql, (err) => (err ? reject(err) : resolve({ columns, rows })));
    request.on("columnMetadata", (metadata) => (columns = metadata));
    request.on("row", (row) => rows.push(row.map((column) => column.value)));
    connection.execSqlBatch(request);
  });
}

async function withConnection(server, options, body) {
  const connection = await connect(server, options);
  try {
    await body(connection);
  } finally {
    connection.close();
  }
}

async function expectTypedRows(connection) {
  const { columns, rows } = await run(connection, "SELECT id, name, score FROM t");
  assert.deepEqual(
    columns.map((c) => [c.colName, c.type.name, c.dataLength, Boolean(c.flags & 0x01)]),
    [
      ["id", "IntN", 8, true],
      ["name", "NVarChar", 8000, true],
      ["score", "FloatN", 8, true],
    ],
  );
  assert.equal(columns[1].collation.lcid, 0x0409);
  assert.deepEqual(rows, [
    ["7", "Zoë", 1.5],
    [null, null, null],
  ]);
}

for (const server of servers) {
  test(`${server.name}: a SQL login reads typed rows`, { timeout: 60000 }, () =>
    withConnection(server, {}, expectTypedRows),
  );

  test(`${server.name}: a wrong password fails with the server's message`, { timeout: 60000 }, async () => {
    await assert.rejects(connect(server, { password: "not-the-one" }), (err) => {
      assert.equal(err.code, "ELOGIN");
      assert.match(err.message, /Login failed for user 'reader'\./);
      return true;
    });
  });

  test(`${server.name}: error 229 fails the batch and the session goes on`, { timeout: 60000 }, () =>
    withConnection(server, {}, async (connection) => {
      await assert.rejects(run(connection, "SELECT * FROM secret"), (err) => {
        assert.equal(err.number, 229);
        assert.equal(err.class, 14);
        assert.match(err.message, /The SELECT permission was denied/);
        return true;
      });
      await expectTypedRows(connection);
    }),
  );

  test(`${server.name}: the endless batch stops at its deadline`, { timeout: 60000 }, () =>
    withConnection(server, { requestTimeout: 1000 }, async (connection) => {
      await assert.rejects(run(connection, "SELECT * FROM slow"), { code: "ETIMEOUT" });
      await expectTypedRows(connection);
    }),
  );

  test(`${server.name}: the endless batch stops when cancelled`, { timeout: 60000 }, () =>
    withConnection(server, {}, async (connection) => {
      // At once, the request is broken off before it is all sent (the server ignores it);
      // later, the batch runs and an attention stops it. Either way the session goes on.
      for (const wait of [0, 500]) {
        const endless = run(connection, "SELECT * FROM slow");
        setTimeout(() => connection.cancel(), wait);
        await assert.rejects(endless, { code: "ECANCEL" });
        await expectTypedRows(connection);
      }
    }),
  );
}
