// The playground in a real browser: `tesselwright serve` on a free port, its page opened in Debian's
// chromium through playwright-core, and a person's session played through it: the Front page's items,
// Tumble changing the preview, a repeat count typed, a blend mode chosen, a drag button dragged over the
// document, pages switched, OK and the SVG taken home.
//
// TESSELWRIGHT_BIN names the program; SCREENSHOT, when set, is where a picture of the page is written.
// Exits 77 (CTest's "skipped") with a line saying why when chromium cannot start here.
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import assert from "node:assert/strict";

const program = process.env.TESSELWRIGHT_BIN;
if (!program) {
  console.error("set TESSELWRIGHT_BIN to the tesselwright program");
  process.exit(2);
}

let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch (error) {
  console.error("playwright-core is not installed: run scripts/setup.sh (npm ci in tests/browser)");
  process.exit(1);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(program, ["serve", "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
    let output = "";
    const timer = setTimeout(() => reject(new Error("the server did not say its address within 10 s")), 10000);
    server.stdout.on("data", (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/[^ ]+\//);
      if (found) {
        clearTimeout(timer);
        resolve({ server, address: found[0] });
      }
    });
    server.on("exit", (code) => reject(new Error("the server ended early with code " + code + ": " + output)));
  });
}

let browser;
try {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
} catch (error) {
  console.log("SKIPPED: chromium cannot start here: " + String(error.message).split("\n")[0]);
  process.exit(77);
}

const { server, address } = await startServer();
let failed = false;
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(address);

  const item = (id) => page.locator(`#client [data-item="${id}"]`);
  // The document view as the person sees it: a picture of its pixels.
  const viewPixels = () => page.locator("#document").screenshot();
  const script = () => page.locator("#script").textContent();
  // Polls from here rather than in the page, whose content security policy forbids evaluating strings.
  const until = async (what, condition) => {
    for (let attempt = 0; attempt < 100; ++attempt) {
      if (await condition()) return;
      await page.waitForTimeout(100);
    }
    throw new Error("timed out waiting until " + what);
  };
  const scriptHas = (pattern) => until("the actions list " + pattern, async () => pattern.test(await script()));

  // The Front page as the toolkit holds it: its rows visible, the other pages' items hidden.
  await item(8).waitFor({ state: "visible" });
  assert.equal(await page.locator("#title").textContent(), "Tesselwright Plugin");
  await assert.doesNotReject(item(111).getByText("Front pattern").waitFor());
  assert.equal(await item(30).isVisible(), false, "the Behind page's pattern spin edit is hidden");
  assert.equal(await item(9).inputValue(), "0.00", "the front rotation shows its precision");
  assert.match(await item(145).getAttribute("class"), /\bbold\b/, "the active page's caption is bold");

  // Tumble changes the preview.
  const before = await viewPixels();
  await item(81).click();
  await scriptHas(/^press 81$/m);
  let changed = false;
  for (let attempt = 0; attempt < 50 && !changed; ++attempt) {
    changed = !before.equals(await viewPixels());
    if (!changed) await page.waitForTimeout(100);
  }
  assert.ok(changed, "the preview changed after Tumble");

  // A repeat count typed on the Size page.
  await item(142).click();
  await item(39).waitFor({ state: "visible" });
  await item(39).fill("12");
  await item(39).press("Enter");
  await scriptHas(/^type 39=12$/m);
  assert.equal(await item(39).inputValue(), "12");

  // A blend mode chosen on the Tweak page.
  await item(143).click();
  await item(90).waitFor({ state: "visible" });
  const options = await item(90).locator("option").allTextContents();
  const difference = options.findIndex((text) => text.trim() === "Difference");
  assert.ok(difference >= 0, "the blend list offers Difference: " + options.join(","));
  await item(90).selectOption({ index: difference });
  await scriptHas(new RegExp(`^choose 90#${difference}$`, "m"));
  assert.equal(await item(90).evaluate((select) => select.selectedIndex), difference);

  // A drag button dragged over the document: the front rotation follows the mouse.
  await item(140).click();
  await item(164).waitFor({ state: "visible" });
  const view = await page.locator("#document").boundingBox();
  const button = await item(164).boundingBox();
  await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
  await page.mouse.down();
  for (let step = 0; step <= 10; ++step)
    await page.mouse.move(view.x + view.width * (0.6 + step * 0.03), view.y + view.height * (0.2 + step * 0.02));
  await page.mouse.up();
  await scriptHas(/^drag 164=\d+,\d+$/m);
  await until("the front rotation follows the mouse", async () => (await item(9).inputValue()) !== "0.00");

  // Switching pages shows and hides their items.
  await item(144).click();
  await item(69).waitFor({ state: "visible" });
  assert.equal(await item(9).isVisible(), false, "the Front page's rotation is hidden on the Settings page");
  await item(140).click();
  await item(9).waitFor({ state: "visible" });

  if (process.env.SCREENSHOT) await page.screenshot({ path: process.env.SCREENSHOT });

  // OK runs the filter and offers the result.
  await item(1).click();
  await page.locator("#results").waitFor({ state: "visible" });
  const href = await page.locator("#result-svg").getAttribute("href");
  const svg = await page.evaluate(async (url) => (await fetch(url)).text(), href);
  assert.match(svg, /^<svg /, "the result is an SVG document");
  assert.match(await script(), /^press 1$/m);
  assert.deepEqual(pageErrors, [], "the page raised no script errors");
  console.log("the playground's page works in chromium: session, Tumble, typing, choosing, dragging, pages, OK");
} catch (error) {
  failed = true;
  console.error("FAILED: " + (error.stack || error));
} finally {
  await browser.close();
  server.kill("SIGINT");
  await new Promise((resolve) => server.on("exit", resolve));
}
process.exit(failed ? 1 : 0);
