// Writes the stations of the npm package @neaps/tide-database as tab-separated lines for
// velimport: node neaps_reader.mjs PACKAGE_DIR (velimport runs it as node --input-type=module
// -e TEXT PACKAGE_DIR), where PACKAGE_DIR is the folder whose node_modules holds the package. Uses only the package's documented interface
// (stations, and each station's documented fields).
//
// One block of lines per quality-accepted station:
//   S  id name kind type latitude longitude region country country_code timezone
//      chart_datum source_name source_id license_type commercial_use license_url attribution
//   D  datum_name metres                       (one per datum)
//   C  name speed_deg_per_hour amplitude phase (one per constituent; speed 0 when unknown)
//   T  reference high_min low_min height_high height_low height_type    (tide subordinate)
//   F  reference flood_min ebb_min flood_ratio ebb_ratio slack_before_flood_min
//      slack_before_ebb_min                                          (current subordinate)
//   K  flood_direction ebb_direction mean_flow (a current station's directions and flow;
//      "-" where not given)
//   E  end of the station
import { pathToFileURL } from "node:url";
import { join } from "node:path";

const packageDir = process.argv.length > 1 ? process.argv[process.argv.length - 1] : "";
if (!packageDir || packageDir.endsWith(".mjs")) {
  process.stderr.write("usage: node neaps_reader.mjs PACKAGE_DIR\n");
  process.exit(2);
}
const modules = join(packageDir, "node_modules", "@neaps");
const database = await import(
  pathToFileURL(join(modules, "tide-database", "dist", "node", "index.js")).href
);
const predictor = await import(
  pathToFileURL(join(modules, "tide-predictor", "dist", "index.js")).href
);
const speeds = predictor.constituents;

// A field never holds a tab or a line end, so that the lines split plainly.
const text = (value) =>
  value === undefined || value === null ? "" : String(value).replace(/[\t\r\n]+/g, " ");
const number = (value) =>
  typeof value === "number" && Number.isFinite(value) ? String(value) : "-";

const lines = [];
for (const s of database.stations) {
  const license = s.license ?? {};
  const source = s.source ?? {};
  lines.push(
    [
      "S", s.id, s.name, s.kind, s.type, number(s.latitude), number(s.longitude), s.region,
      s.country, s.country_code, s.timezone, s.chart_datum, source.name, source.id,
      license.type, license.commercial_use === false ? "0" : "1", license.url, s.attribution,
    ].map(text).join("\t"),
  );
  for (const [name, metres] of Object.entries(s.datums ?? {}))
    lines.push(["D", text(name), number(metres)].join("\t"));
  if (s.type === "reference") {
    for (const c of s.harmonic_constituents ?? []) {
      const model = speeds[c.name];
      lines.push(
        ["C", text(c.name), model ? number(model.speed) : "0", number(c.amplitude), number(c.phase)]
          .join("\t"),
      );
    }
  }
  if (s.offsets) {
    const time = s.offsets.time ?? {};
    const height = s.offsets.height ?? {};
    lines.push(
      [
        "T", text(s.offsets.reference), number(time.high), number(time.low), number(height.high),
        number(height.low), text(height.type ?? "ratio"),
      ].join("\t"),
    );
  }
  const current = s.current;
  if (current?.offsets) {
    const o = current.offsets;
    lines.push(
      [
        "F", text(o.reference), number(o.flood_time), number(o.ebb_time),
        number(o.flood_speed_ratio), number(o.ebb_speed_ratio), number(o.slack_before_flood),
        number(o.slack_before_ebb),
      ].join("\t"),
    );
  }
  if (current)
    lines.push(
      ["K", number(current.flood_direction), number(current.ebb_direction),
        number(current.mean_flow)].join("\t"),
    );
  lines.push("E");
  if (lines.length > 20000) {
    process.stdout.write(lines.join("\n") + "\n");
    lines.length = 0;
  }
}
process.stdout.write(lines.join("\n") + "\n");
