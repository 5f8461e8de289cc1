// The reference predictions for velimport's agreement measure: @neaps/tide-predictor with
// Schureman's nodal corrections, run as node neaps_predict.mjs PACKAGE_DIR (or with -e TEXT
// PACKAGE_DIR). Reads one request a line on standard input,
//   {"c": [[name, amplitude, phase], ...], "start": ms_utc, "end": ms_utc, "n": MODE}
// (MODE the predictor's nodal corrections, "schureman" or "iho"; Schureman's when absent)
// and answers each with the six-minute values from start to end (both included) and the
// highs and lows between them:
//   V value value ...      (metres or knots, in time order)
//   X ms_utc level H|L     (one per extreme)
//   E
import { pathToFileURL } from "node:url";
import { join } from "node:path";
import { createInterface } from "node:readline";

const packageDir = process.argv.length > 1 ? process.argv[process.argv.length - 1] : "";
if (!packageDir || packageDir.endsWith(".mjs")) {
  process.stderr.write("usage: node neaps_predict.mjs PACKAGE_DIR\n");
  process.exit(2);
}
const { createTidePredictor } = await import(
  pathToFileURL(join(packageDir, "node_modules", "@neaps", "tide-predictor", "dist", "index.js"))
    .href
);

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
  if (!line.trim()) continue;
  const request = JSON.parse(line);
  const constituents = request.c.map(([name, amplitude, phase]) => ({ name, amplitude, phase }));
  const nodeCorrections = request.n === "iho" ? "iho" : "schureman";
  const predictor = createTidePredictor(constituents, { nodeCorrections });
  const span = { start: new Date(request.start), end: new Date(request.end) };
  const values = predictor.getTimelinePrediction({ ...span, timeFidelity: 360 });
  const out = ["V " + values.map((p) => p.level.toFixed(6)).join(" ")];
  for (const e of predictor.getExtremesPrediction(span))
    out.push(`X ${e.time.getTime()} ${e.level.toFixed(6)} ${e.high ? "H" : "L"}`);
  out.push("E");
  process.stdout.write(out.join("\n") + "\n");
}
