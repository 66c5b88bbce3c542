// Loads a workbook with SheetJS and visits every cell; prints the seconds it took.
const XLSX = require("xlsx");
const start = process.hrtime.bigint();
const wb = XLSX.readFile(process.argv[2], { cellDates: true });
let cells = 0;
for (const name of wb.SheetNames) {
  const ws = wb.Sheets[name];
  for (const key in ws) if (key[0] !== "!") { const v = ws[key].v; if (v !== undefined) cells++; }
}
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(seconds.toFixed(3), cells);
