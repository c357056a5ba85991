// How a drag feels in the playground, measured in Debian's chromium: `tesselwright serve` on a free port,
// drag button 164 (the front rotation) held and the pointer moved over the document once per animation
// frame for SECONDS_OF_DRAG (default 5). Prints the display's frame rate (animation frames a second), the document
// redraws a second, and the round trip of the drag requests as the page sees them (median and 90th
// percentile). A measurement, not a test: run it on an idle machine.
//
//   TESSELWRIGHT_BIN=build/linux/bin/tesselwright node tests/browser/drag_rate.mjs
import { spawn } from "node:child_process";
import { chromium } from "playwright-core";

const program = process.env.TESSELWRIGHT_BIN;
if (!program) {
  console.error("set TESSELWRIGHT_BIN to the tesselwright program");
  process.exit(2);
}
const seconds = Number(process.env.SECONDS_OF_DRAG || 5);

const server = spawn(program, ["serve", "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
const address = await new Promise((resolve, reject) => {
  let output = "";
  server.stdout.on("data", (chunk) => {
    output += chunk;
    const found = output.match(/http:\/\/[^ ]+\//);
    if (found) resolve(found[0]);
  });
  server.on("exit", (code) => reject(new Error("the server ended with code " + code)));
});

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(address);
  const button = page.locator('#client [data-item="164"]');
  await button.waitFor({ state: "visible" });
  await page.evaluate(() => {
    window.measure = { frames: 0, redraws: 0, counting: false };
    const frame = () => { if (window.measure.counting) ++window.measure.frames; requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    document.getElementById("document").addEventListener("load", () => {
      if (window.measure.counting) ++window.measure.redraws;
    });
  });
  const view = await page.locator("#document").boundingBox();
  const box = await button.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(view.x + view.width / 2, view.y + view.height / 2);
  // The pointer moves once per animation frame, from inside the page: the most a display shows, and no
  // round trip to this script per move (which would limit the rate on a busy machine).
  const result = await page.evaluate(async ({ seconds, view }) => {
    performance.clearResourceTimings();
    window.measure.counting = true;
    const began = performance.now();
    await new Promise((done) => {
      const move = (now) => {
        const angle = (now - began) / 1000;
        document.dispatchEvent(new PointerEvent("pointermove", {
          pointerId: 1, pointerType: "mouse", isPrimary: true, bubbles: true,
          clientX: view.x + view.width * (0.5 + 0.35 * Math.cos(angle)),
          clientY: view.y + view.height * (0.5 + 0.35 * Math.sin(angle)) }));
        if (now - began < seconds * 1000) requestAnimationFrame(move); else done();
      };
      requestAnimationFrame(move);
    });
    window.measure.counting = false;
    const trips = performance.getEntriesByType("resource")
      .filter((entry) => entry.name.endsWith("/actions"))
      .map((entry) => entry.responseEnd - entry.startTime)
      .sort((a, b) => a - b);
    return { frames: window.measure.frames, redraws: window.measure.redraws, trips,
             took: (performance.now() - began) / 1000 };
  }, { seconds, view });
  const took = result.took;
  await page.mouse.up();
  const at = (q) => result.trips[Math.min(result.trips.length - 1, Math.floor(q * result.trips.length))];
  console.log(`display: ${(result.frames / took).toFixed(1)} frames/s; document redrawn ` +
              `${(result.redraws / took).toFixed(1)} times/s; ${result.trips.length} drag requests, round trip ` +
              `median ${at(0.5).toFixed(1)} ms, 90th percentile ${at(0.9).toFixed(1)} ms`);
} finally {
  await browser.close();
  server.kill("SIGINT");
}
