// The reference predictions for velimport's agreement measure: @neaps/tide-predictor, run as
// node neaps_predict.mjs PACKAGE_DIR (or with -e TEXT PACKAGE_DIR). Reads one request a line
// on standard input,
//   {"c": [[name, amplitude, phase], ...], "start": ms_utc, "end": ms_utc, "n": M}
// where M is the predictor's nodal corrections, "schureman" or "iho" (its default; when
// "n" is absent, "schureman"), and answers each with the six-minute values from start to
// end (both included) and the highs and lows between them:
//   V value value ...      (metres or knots, in time order)
//   X ms_utc level H|L     (one per extreme)
//   E
// A request {"factors": [name, ...], "at": ms_utc, "n": M} is answered with the terms
// the predictor applies to each constituent it knows at that instant (speed in degrees an
// hour, V0+u in degrees, f), one line a name, then E:
//   F name speed V0+u f
import { pathToFileURL } from "node:url";
import { join } from "node:path";
import { createInterface } from "node:readline";

const packageDir = process.argv.length > 1 ? process.argv[process.argv.length - 1] : "";
if (!packageDir || packageDir.endsWith(".mjs")) {
  process.stderr.write("usage: node neaps_predict.mjs PACKAGE_DIR\n");
  process.exit(2);
}
const { createTidePredictor, constituents: models } = await import(
  pathToFileURL(join(packageDir, "node_modules", "@neaps", "tide-predictor", "dist", "index.js"))
    .href
);

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
  if (!line.trim()) continue;
  const request = JSON.parse(line);
  const mode = request.n === "iho" ? "iho" : "schureman";
  const out = [];
  if (request.factors) {
    // f and V0+u as the predictor applies them: a one-constituent curve at the instant,
    // f cos(V0+u) with the phase 0 and f sin(V0+u) with the phase 90 (the correction is
    // taken five minutes on, a change of f and u far below what is compared).
    const at = new Date(request.at);
    for (const name of request.factors) {
      const model = models[name];
      if (!model) continue;
      const level = (phase) =>
        createTidePredictor([{ name, amplitude: 1, phase }], { nodeCorrections: mode })
          .getWaterLevelAtTime({ time: at }).level;
      const c = level(0), s = level(90);
      out.push(`F ${name} ${model.speed} ${(Math.atan2(s, c) * 180) / Math.PI} ${Math.hypot(c, s)}`);
    }
  } else {
    const constituents = request.c.map(([name, amplitude, phase]) => ({ name, amplitude, phase }));
    const predictor = createTidePredictor(constituents, { nodeCorrections: mode });
    const span = { start: new Date(request.start), end: new Date(request.end) };
    const values = predictor.getTimelinePrediction({ ...span, timeFidelity: 360 });
    out.push("V " + values.map((p) => p.level.toFixed(6)).join(" "));
    for (const e of predictor.getExtremesPrediction(span))
      out.push(`X ${e.time.getTime()} ${e.level.toFixed(6)} ${e.high ? "H" : "L"}`);
  }
  out.push("E");
  process.stdout.write(out.join("\n") + "\n");
}
