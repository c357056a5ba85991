// The playground in a real browser: `tesselwright serve` on a free port, its page opened in Debian's
// chromium through playwright-core, and a person's session played through it: the Front page's items,
// Tumble changing the preview, a repeat count typed, a blend mode chosen, a drag button dragged over the
// document, pages switched, OK and the SVG taken home. Then what people do besides: the keyboard, reloading
// and leaving, a session that ends under the page, a phone with touch, their own SVG by the file
// picker and by dropping it on the view, and panning the view.
//
// With the argument "people", the page as people use it instead: every control's name for a screen
// reader and the Tab order on every page, a drag button from the keyboard, numbers with a decimal comma,
// the notices and the replay command run as copied, the layout at 1280 × 800, 1024 × 768 and on a
// phone, axe-core on every page, and twelve tabs at once waiting in line.
//
// TESSELWRIGHT_BIN names the program; SCREENSHOT, when set, is where a picture of the page is written.
// Exits 77 (CTest's "skipped") with a line saying why when chromium cannot start here.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

const require = createRequire(import.meta.url);
const program = process.env.TESSELWRIGHT_BIN;
const samples = fileURLToPath(new URL("../../samples/", import.meta.url));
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

// Helpers for the scenarios below, on any page of the playground.
const itemOf = (page, id) => page.locator(`#client [data-item="${id}"]`);
// Polls a condition with a bound generous enough for a machine kept busy.
async function waitUntil(page, what, condition) {
  for (let attempt = 0; attempt < 600; ++attempt) {
    if (await condition()) return;
    await page.waitForTimeout(100);
  }
  throw new Error("waited 60 s until " + what + "; the page's phase was " +
                  (await page.locator("body").getAttribute("data-phase")));
}
const scriptOf = (page) => page.locator("#script").textContent();
// The dialog as the server holds it for the page's session.
const serverState = (page) =>
  page.evaluate(async () => (await fetch("/api/sessions/" + page.session)).json());
const heldValue = async (page, id) => (await serverState(page)).dialog.items.find((item) => item.id === id).value;

// Arrow keys on a number field, faster than the server answers, and a value the field holds within its
// range: the field ends showing what the dialog holds, and the page says why 5000 became 1000. Preview
// unticked, captions for screen readers, and the page buttons and Escape by keyboard.
async function keyboardAndNotes(page) {
  const shear = itemOf(page, 14);
  await shear.waitFor({ state: "visible" });
  await shear.focus();
  for (let press = 0; press < 5; ++press) await shear.press("ArrowUp");
  await waitUntil(page, "the last arrow's value is typed", async () => /^type 14=5$/m.test(await scriptOf(page)));
  await waitUntil(page, "the field shows what the dialog holds", async () => (await shear.inputValue()) === "5.00");
  assert.equal(await heldValue(page, 14), 5);

  await itemOf(page, 10).fill("5000");
  await itemOf(page, 10).press("Enter");
  await waitUntil(page, "the note", async () => /5000 became 1000/.test(await page.locator("#note").textContent()));
  assert.equal(await itemOf(page, 10).inputValue(), "1000.00");

  // Preview unticked: the plug-in takes nothing back, so the view keeps the last preview, and says why.
  assert.equal(await page.locator("#preview-note").isVisible(), false);
  await itemOf(page, 3).locator("input").uncheck();
  await waitUntil(page, "the preview note", async () => await page.locator("#preview-note").isVisible());

  assert.match(await itemOf(page, 45).getAttribute("aria-label"), /zoom/i, "the zoom field has its label");
  assert.equal(await itemOf(page, 142).getAttribute("role"), "tab");
  await itemOf(page, 142).focus();
  await page.keyboard.press("Enter");
  await itemOf(page, 39).waitFor({ state: "visible" });
  await page.keyboard.press("Escape");
  await waitUntil(page, "Escape cancels", async () => /cancelled/.test(await page.locator("#status").textContent()));
}

// Reloading, leaving and pressing "Start again" twice never cost a place: the server runs four sessions
// at most, and every load still gets one.
async function reloadsAndRestarts(page) {
  for (let load = 0; load < 5; ++load) {
    await itemOf(page, 8).waitFor({ state: "visible" });
    await page.reload();
  }
  await itemOf(page, 8).waitFor({ state: "visible" });
  await page.locator("#restart").dblclick();
  await itemOf(page, 8).waitFor({ state: "visible" });
  for (let load = 0; load < 4; ++load) {
    await page.reload();
    await itemOf(page, 8).waitFor({ state: "visible" });
  }
  assert.equal(await page.locator("#notice").isVisible(), false, "no busy notice");
}

// A session that ends under the page (here: ended by another tab) shows itself ended at the next action.
async function anEndedSession(page) {
  await itemOf(page, 81).waitFor({ state: "visible" });
  await page.evaluate(async () => { await fetch("/api/sessions/" + page.session, { method: "DELETE" }); });
  // The page may learn of the end by itself first (its "still here" call) and disable Tumble; a click on a
  // disabled button does nothing, so it is made whatever the button's state.
  await itemOf(page, 81).click({ force: true });
  await page.locator('body[data-phase="ended"]').waitFor({ state: "attached", timeout: 60000 });
  assert.match(await page.locator("#status").textContent(), /ended/);
  assert.ok(await itemOf(page, 81).isDisabled(), "Tumble is disabled");
  assert.ok(await itemOf(page, 3).locator("input").isDisabled(), "Preview is disabled");
  assert.ok(await page.locator("#notice").isVisible(), "the notice offers a fresh start");
}

// "Throw 12": twelve pictures from the dialog's settings; clicking one takes that throw (the dialog shows its
// record, the preview redraws), and the Actions list, replayed by `tesselwright run`, makes the same record.
async function aSheetOfThrows(page) {
  await itemOf(page, 8).waitFor({ state: "visible" });
  await page.locator("#throw-sheet").click();
  const throws = page.locator("#sheet-grid .throw");
  await throws.nth(11).locator("img").waitFor({ state: "visible", timeout: 60000 });
  assert.equal(await throws.count(), 12);
  const seeds = await throws.evaluateAll((buttons) => buttons.map((button) => button.dataset.seed));
  assert.equal(new Set(seeds).size, 12, "twelve throws, twelve seeds: " + seeds.join(","));
  assert.doesNotMatch(await scriptOf(page), /^throw /m, "a sheet is not an action");

  const chosen = throws.nth(4);
  const seed = await chosen.getAttribute("data-seed");
  const record = JSON.parse(await chosen.getAttribute("data-record"));
  const before = await page.locator("#document").screenshot();
  await chosen.click();
  await waitUntil(page, "the throw is an action", async () => new RegExp(`^throw ${seed}$`, "m").test(await scriptOf(page)));
  await waitUntil(page, "the dialog shows the throw", async () =>
    (await itemOf(page, 9).inputValue()) === record.frontRotate.toFixed(2));
  assert.equal(await heldValue(page, 8), record.frontPatternIndex, "the front pattern of the throw");
  await waitUntil(page, "the preview redraws", async () => !before.equals(await page.locator("#document").screenshot()));

  await itemOf(page, 1).click();
  await page.locator("#results").waitFor({ state: "visible" });
  const reportUrl = await page.locator("#result-json").getAttribute("href");
  const report = await page.evaluate(async (url) => (await fetch(url)).json(), reportUrl);
  assert.equal(report.parameters.frontRotate, record.frontRotate, "OK keeps the throw taken");
  const folder = mkdtempSync(join(tmpdir(), "tesselwright-throw-"));
  try {
    const text = await scriptOf(page);
    writeFileSync(join(folder, "script.txt"), text);
    const replay = spawnSync(program, ["run", "--seed", text.match(/seed (\d+)/)[1], "--script",
                                       join(folder, "script.txt"), "--size", "64", "--out", join(folder, "replay")],
                             { encoding: "utf8" });
    assert.equal(replay.status, 0, replay.stderr);
    const replayed = JSON.parse(readFileSync(join(folder, "replay.json"), "utf8"));
    assert.deepEqual(replayed.parameters, report.parameters, "the script remakes the session's record");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A phone: the whole dialog in reach, Tumble by a tap, a drag button dragged with a finger.
async function aPhoneWithTouch(_, context) {
  const phone = await context.browser().newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                                     isMobile: true });
  const page = await phone.newPage();
  page.setDefaultTimeout(60000);  // a busy machine is slow, not wrong
  await page.goto(await _.url());
  await itemOf(page, 1).waitFor({ state: "visible" });
  for (const id of [1, 2]) {
    const box = await itemOf(page, id).boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= 390, `item ${id} is on screen: ${JSON.stringify(box)}`);
  }
  await itemOf(page, 81).tap();
  await waitUntil(page, "Tumble by a tap", async () => /^press 81$/m.test(await scriptOf(page)));

  const button = await itemOf(page, 164).boundingBox();
  await page.locator("#document").scrollIntoViewIfNeeded();
  const view = await page.locator("#document").boundingBox();
  const touch = (type, x, y) => page.dispatchEvent(type === "pointerdown" ? `#client [data-item="164"]` : "#document",
    type, { pointerId: 7, pointerType: "touch", isPrimary: true, clientX: x, clientY: y, bubbles: true });
  await touch("pointerdown", button.x + 5, button.y + 5);
  for (let step = 0; step <= 5; ++step) await touch("pointermove", view.x + view.width * (0.5 + step * 0.05), view.y + 20);
  await touch("pointerup", view.x + view.width * 0.75, view.y + 20);
  await waitUntil(page, "a drag by touch", async () => /^drag 164=\d+,\d+$/m.test(await scriptOf(page)));
  await phone.close();
}

// Panning the view: dragging the picture with the mouse, the arrow keys on it, and a finger. Each pan is
// a line of the script, and the server's view is centred where the line says.
async function panningTheView(page) {
  await itemOf(page, 8).waitFor({ state: "visible" });
  const centre = async () => (await serverState(page)).document.view.center;
  const pans = async () => ((await scriptOf(page)).match(/^pan .*$/gm) || []);
  const panned = async (count) => {
    await waitUntil(page, count + " pans in the script", async () => (await pans()).length === count);
    const [h, v] = (await pans())[count - 1].slice(4).split(",").map(Number);
    // The session answers in order: once the line is listed, the view holds it.
    assert.deepEqual(await centre(), [h, v], "the view is centred where the script's line says");
    return [h, v];
  };
  assert.deepEqual(await centre(), [250, 250]);

  // The picture dragged 100 pixels left and 50 down shows what lies right of and above the old centre.
  const view = await page.locator("#document").boundingBox();
  await page.mouse.move(view.x + view.width / 2, view.y + view.height / 2);
  await page.mouse.down();
  for (let step = 1; step <= 5; ++step)
    await page.mouse.move(view.x + view.width / 2 - 20 * step, view.y + view.height / 2 + 10 * step);
  await page.mouse.up();
  const scale = 800 / view.width;
  const [h, v] = await panned(1);
  assert.ok(Math.abs(h - (250 + 100 * scale)) <= 1 && Math.abs(v - (250 + 50 * scale)) <= 1, `moved to ${h},${v}`);
  await waitUntil(page, "the view's line says so",
                  async () => (await page.locator("#view-info").textContent()).includes(h.toFixed(1)));
  await waitUntil(page, "the server's picture in place of the moved one",
                  async () => (await page.locator("#document").evaluate((image) => image.style.transform)) === "");

  // Left arrow: the picture moves 50 view pixels right, so the centre 50 points left at zoom 1.
  await page.locator("#view").focus();
  await page.keyboard.press("ArrowLeft");
  const [h2, v2] = await panned(2);
  assert.equal(h2, Math.round((h - 50) * 100) / 100);
  assert.equal(v2, v);

  // A finger: the picture dragged 60 pixels up shows what lies below.
  const touch = (type, y) => page.dispatchEvent("#document", type, { pointerId: 11, pointerType: "touch", isPrimary: true,
    button: 0, clientX: view.x + 100, clientY: y, bubbles: true });
  await touch("pointerdown", view.y + 200);
  await touch("pointermove", view.y + 170);
  await touch("pointerup", view.y + 140);
  const [h3, v3] = await panned(3);
  assert.equal(h3, h2);
  assert.ok(Math.abs(v3 - (v2 - 60 * scale)) <= 1, `a finger moved it to ${h3},${v3}`);
}

// The person's own SVG: by the file picker, by dropping it on the view, and one that is refused.
async function ownDocuments(page) {
  await itemOf(page, 8).waitFor({ state: "visible" });
  await page.setInputFiles("#open-file", samples + "tiles.svg");
  await waitUntil(page, "the replay names the file",
                  async () => /--document tiles\.svg --seed/.test(await scriptOf(page)));
  await itemOf(page, 81).click();
  await waitUntil(page, "Tumble on the file", async () => /^press 81$/m.test(await scriptOf(page)));

  const dropped = readFileSync(samples + "folk-ornament.svg", "utf8");
  const transfer = await page.evaluateHandle((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], "folk-ornament.svg", { type: "image/svg+xml" }));
    return data;
  }, dropped);
  await page.dispatchEvent("#view", "dragover", { dataTransfer: transfer });
  await page.dispatchEvent("#view", "drop", { dataTransfer: transfer });
  await waitUntil(page, "the dropped file's session",
                  async () => /--document folk-ornament\.svg --seed/.test(await scriptOf(page)));

  // An SVG from elsewhere on this machine, with no pattern swatches: a clear refusal beside the file
  // control, and the session goes on as it was, its actions and its Tumble with it.
  const foreign = ["/usr/share/icons/Adwaita/scalable/actions/edit-cut-symbolic.svg",
                   "/usr/share/doc/postgresql-common/dependencies.svg"].find((file) => existsSync(file));
  if (foreign) {
    const before = await scriptOf(page);
    await page.setInputFiles("#open-file", foreign);
    await waitUntil(page, "the refusal", async () => (await page.locator("#file-problem").textContent()) !== "");
    const refusal = await page.locator("#file-problem").textContent();
    assert.match(refusal, /pattern/, refusal);
    assert.ok(refusal.includes(foreign.split("/").pop()), "the refusal names the file: " + refusal);
    assert.equal(await page.locator("body").getAttribute("data-phase"), "open");
    assert.equal(await scriptOf(page), before, "the session's actions are all still there");
    assert.ok(await page.locator("#view").isVisible(), "the session's picture stays");
    assert.ok(!(await itemOf(page, 81).isDisabled()), "Tumble can still be pressed");
    const tumbles = async () => ((await scriptOf(page)).match(/^press 81$/gm) || []).length;
    const tumbled = await tumbles();
    await itemOf(page, 81).click();
    await waitUntil(page, "Tumble after the refusal", async () => (await tumbles()) === tumbled + 1);
  }
}

// ---- the page as people use it ----------------------------------------------------------------------------

// The accessible name Chromium gives an element, as a screen reader gets it.
async function accessibleName(page, cdp, selector) {
  const { root } = await cdp.send("DOM.getDocument", { depth: 0 });
  const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  assert.ok(nodeId, "no element " + selector);
  const { nodes } = await cdp.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
  return nodes[0] && nodes[0].name ? nodes[0].name.value : "";
}

// The page's session's state, once the server has shown `tab`'s page.
async function stateOfPage(page, tab) {
  let state;
  await waitUntil(page, "page " + tab + " is shown", async () => {
    state = await serverState(page);
    const button = state.dialog && state.dialog.items.find((item) => item.id === tab);
    return button && button.selected &&
      (await itemOf(page, tab).getAttribute("aria-selected")) === "true";
  });
  return state;
}

const pageTabs = [140, 141, 142, 143, 144];
const operable = (item) => item.visible && item.kind !== "static" && item.kind !== "frame";

// On every page: each visible control is announced by the name the server gives it, and Tab goes through
// the controls in the server's order (only the page shown among the tabs, disabled controls skipped),
// each with a focus that can be seen. The arrow keys move between the page tabs.
async function namesAndTabOrder(page) {
  await itemOf(page, 8).waitFor({ state: "visible" });
  const cdp = await page.context().newCDPSession(page);
  for (const tab of pageTabs) {
    await itemOf(page, tab).click();
    const state = await stateOfPage(page, tab);
    for (const item of state.dialog.items.filter(operable)) {
      const selector = `#client [data-item="${item.id}"]` + (item.kind === "check" ? " input" : "");
      assert.equal(await accessibleName(page, cdp, selector), item.name, `page ${tab}, item ${item.id}`);
    }
    const enabled = new Map(state.dialog.items.map((item) => [item.id, item.enabled]));
    const tabStops = state.dialog.order.filter((id) => enabled.get(id) && (!pageTabs.includes(id) || id === tab));
    // There by the keyboard, so that the browser shows the focus as it does for a person using it.
    await itemOf(page, tab).focus();
    await page.keyboard.press("Tab");
    await page.keyboard.press("Shift+Tab");
    const visited = [];
    for (let press = 0; press < tabStops.length; ++press) {
      const focused = await page.evaluate(() => {
        const element = document.activeElement.closest("[data-item]");
        const style = getComputedStyle(document.activeElement);
        return element && { id: Number(element.dataset.item), outline: style.outlineStyle,
                            width: parseFloat(style.outlineWidth) };
      });
      if (!focused) break;
      assert.ok(focused.outline !== "none" && focused.width >= 2, `item ${focused.id} shows its focus`);
      visited.push(focused.id);
      await page.keyboard.press("Tab");
    }
    assert.deepEqual(visited, tabStops, "Tab follows the dialog's order on page " + tab);
  }
  // The tabs pattern: the arrow keys move to the next page tab and show its page.
  await itemOf(page, 144).focus();
  await page.keyboard.press("ArrowRight");
  await stateOfPage(page, 140);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.item), "140", "from the last tab to the first");
  await page.keyboard.press("ArrowRight");
  await stateOfPage(page, 141);
  await itemOf(page, 30).waitFor({ state: "visible" });
  await page.keyboard.press("Home");
  await stateOfPage(page, 140);
}

// A drag button from the keyboard: focused, the arrow keys move its pointer over the document from the
// view's centre, ten view pixels a press, fifty with Shift, and the value follows.
async function keyboardDrag(page) {
  await itemOf(page, 164).waitFor({ state: "visible" });
  await itemOf(page, 164).focus();
  for (const key of ["ArrowRight", "ArrowRight", "ArrowUp", "Shift+ArrowLeft"]) await page.keyboard.press(key);
  await waitUntil(page, "the last point dragged to",
                  async () => /^drag 164=370,290$/m.test(await scriptOf(page)));
  assert.ok(await page.locator("#key-pointer").isVisible(), "the keyboard's pointer is shown on the document");
  await waitUntil(page, "the front rotation follows", async () => (await itemOf(page, 9).inputValue()) !== "0.00");
  const rotation = await heldValue(page, 9);
  assert.equal(await itemOf(page, 9).inputValue(), rotation.toFixed(2));
  await page.keyboard.press("Tab");
  assert.equal(await page.locator("#key-pointer").isVisible(), false, "the pointer goes with the focus");
}

// Numbers as people type them: a decimal comma is a decimal point; what cannot be read is refused with a
// word beside the field, which keeps what was typed, and nothing is sent.
async function numbersAsTyped(page) {
  await itemOf(page, 10).waitFor({ state: "visible" });
  const cases = [
    { id: 10, typed: "12,5", line: "type 10=12.5", shown: "12.50" },
    { id: 12, typed: " -3,25 ", line: "type 12=-3.25", shown: "-3.25" },
    { id: 9, typed: "7.5", line: "type 9=7.5", shown: "7.50" },
    { id: 14, typed: "1.234,5", refused: true },
    { id: 14, typed: "twelve", refused: true },
    { id: 13, typed: "12,,5", refused: true },
  ];
  for (const one of cases) {
    const field = itemOf(page, one.id);
    const actions = (await serverState(page)).actions.length;
    await field.fill(one.typed);
    await field.press("Enter");
    if (one.refused) {
      await page.locator("#field-problem").waitFor({ state: "visible" });
      assert.match(await page.locator("#field-problem").textContent(), /Not a number/, one.typed);
      assert.equal(await field.getAttribute("aria-invalid"), "true", one.typed);
      assert.equal(await field.inputValue(), one.typed, "the field keeps what was typed");
      const now = (await serverState(page)).actions;
      assert.equal(now.length, actions, one.typed + ": nothing was sent: " + now.join(" / "));
      await field.fill("0");
      await field.press("Enter");
      await waitUntil(page, "the field is put right", async () => (await serverState(page)).actions.length > actions);
      assert.equal(await page.locator("#field-problem").isVisible(), false);
    } else {
      await waitUntil(page, one.line, async () => new RegExp("^" + one.line + "$", "m").test(await scriptOf(page)));
      await waitUntil(page, "the field shows " + one.shown, async () => (await field.inputValue()) === one.shown);
    }
  }
}

// The toolkit's notices are in the state and on the page; the Actions panel's replay command, run as it is
// copied into a shell, makes the design the session makes with OK.
async function noticesAndReplay(page) {
  await itemOf(page, 10).waitFor({ state: "visible" });
  await itemOf(page, 10).fill("5000");
  await itemOf(page, 10).press("Enter");
  await waitUntil(page, "the note", async () => /5000 became 1000/.test(await page.locator("#note").textContent()));
  const notices = (await serverState(page)).notices;
  assert.ok(notices.some((notice) => /5000 became 1000/.test(notice)), "the state holds the notice: " + notices);
  // Tumble after it (its settings may disable the field): the replay must make the same throw.
  await itemOf(page, 81).click();
  await waitUntil(page, "Tumble", async () => /^press 81$/m.test(await scriptOf(page)));

  const command = await page.locator("#replay").textContent();
  await itemOf(page, 1).click();
  await page.locator("#results").waitFor({ state: "visible" });
  const report = await page.evaluate(async (url) => (await fetch(url)).json(),
                                     await page.locator("#result-json").getAttribute("href"));
  const folder = mkdtempSync(join(tmpdir(), "tesselwright-replay-"));
  try {
    const run = spawnSync("sh", ["-c", command], { cwd: folder, encoding: "utf8",
                                                    env: { ...process.env, PATH: resolve(dirname(program)) + ":" + process.env.PATH } });
    assert.equal(run.status, 0, "the command as copied: " + command + "\n" + run.stderr);
    const written = JSON.parse(readFileSync(join(folder, "out", "tesselwright.json"), "utf8"));
    assert.deepEqual(written.parameters, report.parameters, "the replay makes the session's record");
    assert.ok(existsSync(join(folder, "out", "tesselwright.svg")), "and the design as SVG");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Layout: the document beside the dialog from 1024 pixels wide; on a phone one column, nothing wider than
// the screen, and every control a target of 24 pixels at least (44 where the pointer is a finger).
async function layouts(_, context) {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 1024, height: 768 }]) {
    const wide = await context.browser().newContext({ viewport });
    const page = await wide.newPage();
    page.setDefaultTimeout(60000);
    await page.goto(await _.url());
    await page.locator("body[data-pictures]").waitFor({ state: "attached" });
    const dialog = await page.locator("#dialog").boundingBox();
    const view = await page.locator("#document").boundingBox();
    assert.ok(view.x >= dialog.x + dialog.width, `${viewport.width}: the document is beside the dialog`);
    assert.ok(view.y < dialog.y + dialog.height, `${viewport.width}: the document is beside it, not under it`);
    assert.ok(view.x + view.width <= viewport.width, `${viewport.width}: the document fits the window`);
    await wide.close();
  }
  const phone = await context.browser().newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                                     isMobile: true });
  const page = await phone.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(await _.url());
  await itemOf(page, 8).waitFor({ state: "visible" });
  const least = (await page.evaluate(() => matchMedia("(pointer: coarse)").matches)) ? 44 : 24;
  const targets = await page.locator("#client [data-item]").evaluateAll((elements) =>
    elements.filter((element) => element.offsetParent !== null && !["static", "frame"].includes(element.dataset.kind))
      .map((element) => { const box = element.getBoundingClientRect();
                          return { id: element.dataset.item, width: box.width, height: box.height, right: box.right }; }));
  assert.ok(targets.length > 20, "the Front page's controls are shown: " + targets.length);
  for (const target of targets) {
    assert.ok(target.width >= least && target.height >= least, `item ${target.id} is a target of ${least} px: ` +
              JSON.stringify(target));
    assert.ok(target.right <= 390, `item ${target.id} is on screen`);
  }
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390), "no sideways scrolling");
  await phone.close();
}

// axe-core on every page of the dialog: no serious or critical finding.
async function noSeriousAxeFindings(_, context) {
  const checked = await context.browser().newContext({ viewport: { width: 1400, height: 900 }, bypassCSP: true });
  const page = await checked.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(await _.url());
  await itemOf(page, 8).waitFor({ state: "visible" });
  await page.addScriptTag({ path: require.resolve("axe-core/axe.min.js") });
  for (const tab of pageTabs) {
    await itemOf(page, tab).click();
    await stateOfPage(page, tab);
    const found = await page.evaluate(async () => (await axe.run(document)).violations
      .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
      .map((violation) => violation.id + ": " + violation.nodes.map((node) => node.target.join(" ")).join(", ")));
    assert.deepEqual(found, [], "page " + tab);
  }
  await checked.close();
}


// Twelve tabs at once on a server of their own (it runs four sessions at most): four are served, eight wait
// in line and show their place; as sessions end (Cancel), the waiting tabs are served in the order they
// came, each place moving up, until all twelve have had a session.
async function twelveTabs(browser) {
  const { server, address } = await startServer();
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  try {
    const tabs = [];
    for (let at = 0; at < 12; ++at) {
      const tab = await context.newPage();
      tab.setDefaultTimeout(60000);
      await tab.goto(address);
      // Each in its turn: the order they came in is the order they ask in.
      await tab.locator('body[data-phase="open"], body[data-phase="waiting"]').waitFor({ state: "attached" });
      tabs.push(tab);
    }
    const phase = (tab) => tab.locator("body").getAttribute("data-phase");
    const place = async (tab) => Number(await tab.locator("body").getAttribute("data-place"));
    for (let at = 0; at < 12; ++at) {
      assert.equal(await phase(tabs[at]), at < 4 ? "open" : "waiting", "tab " + (at + 1));
      if (at >= 4) {
        assert.equal(await place(tabs[at]), at - 3, "tab " + (at + 1) + "'s place in line");
        assert.match(await tabs[at].locator("#status").textContent(), new RegExp("number " + (at - 3) + " in line"));
      }
    }
    const served = [0, 1, 2, 3];
    for (let next = 4; next < 12; ++next) {
      // The session served longest ends; the next in line is served, and nobody behind it overtakes it.
      const ending = tabs[served.shift()];
      await itemOf(ending, 2).click();
      await ending.locator('body[data-phase="cancelled"]').waitFor({ state: "attached" });
      await tabs[next].locator('body[data-phase="open"]').waitFor({ state: "attached" });
      await itemOf(tabs[next], 8).waitFor({ state: "visible" });
      served.push(next);
      for (let behind = next + 1; behind < 12; ++behind) {
        await waitUntil(tabs[behind], "tab " + (behind + 1) + " moves up", async () =>
          (await place(tabs[behind])) === behind - next);
        assert.equal(await phase(tabs[behind]), "waiting", "tab " + (behind + 1) + " still waits its turn");
      }
    }
  } finally {
    await context.close();
    server.kill("SIGINT");
    await new Promise((resolve) => server.on("exit", resolve));
  }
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

// The playground in a fresh context of its own, and the script errors its page raises.
async function openPlayground(address) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);  // a busy machine is slow, not wrong
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(address);
  return { context, page, errors };
}

// Runs each scenario in a fresh context of its own.
async function runScenarios(scenarios, address) {
  for (const scenario of scenarios) {
    const { context, page, errors } = await openPlayground(address);
    await scenario(page, context);
    assert.deepEqual(errors, [], scenario.name + ": the page raised no script errors");
    await context.close();
    console.log("ok: " + scenario.name);
  }
}

const { server, address } = await startServer();
let failed = false;
try {
  // "people": the page as people use it (names, keyboard, typing, layouts, axe-core, a line of tabs), run
  // as a test of its own beside the session's.
  if (process.argv[2] === "people") {
    await runScenarios([namesAndTabOrder, keyboardDrag, numbersAsTyped, noticesAndReplay, layouts,
                        noSeriousAxeFindings], address);
    await twelveTabs(browser);
    console.log("ok: twelveTabs");
  } else {
    const { context, page, errors: pageErrors } = await openPlayground(address);

    const item = (id) => page.locator(`#client [data-item="${id}"]`);
    // The document view as the person sees it: a picture of its pixels.
    const viewPixels = () => page.locator("#document").screenshot();
    const script = () => page.locator("#script").textContent();
    // Polls from here rather than in the page, whose content security policy forbids evaluating strings.
    const until = (what, condition) => waitUntil(page, what, condition);
    const pictures = async () => Number(await page.locator("body").getAttribute("data-pictures") || 0);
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
    const shown = await pictures();
    await item(81).click();
    await scriptHas(/^press 81$/m);
    await until("the picture after Tumble is in place", async () => (await pictures()) > shown);
    assert.ok(!before.equals(await viewPixels()), "the preview changed after Tumble");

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
    assert.ok(await item(3).locator("input").isDisabled(), "after OK the check boxes are disabled too");
    assert.deepEqual(pageErrors, [], "the page raised no script errors");
    console.log("the playground's page works in chromium: session, Tumble, typing, choosing, dragging, pages, OK");
    await context.close();

    await runScenarios([keyboardAndNotes, reloadsAndRestarts, anEndedSession, aPhoneWithTouch, ownDocuments,
                        aSheetOfThrows, panningTheView], address);
  }
} catch (error) {
  failed = true;
  console.error("FAILED: " + (error.stack || error));
} finally {
  await browser.close();
  server.kill("SIGINT");
  await new Promise((resolve) => server.on("exit", resolve));
}
process.exit(failed ? 1 : 0);
