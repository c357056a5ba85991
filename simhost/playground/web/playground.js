// The playground's page: the plug-in's settings dialog as real controls, built from the state the server
// sends after every action, and the document beside it. Every control sends a user action; the server's
// answer replaces what the page shows, so the page never shows anything the toolkit does not hold.
//
// Sections: talking to the server · sessions (start, own document, still-here, end) · showing a state ·
// the dialog's controls · the document view and drags · panning the view · moving the dialog · keyboard ·
// a sheet of throws · page set-up.
"use strict";

const page = {
  session: null,     // the session's id
  state: null,       // the last state the server sent
  controls: new Map(),  // item id → the element showing it
  built: false,
  starting: null,    // the start under way, so that a second click does not start a second session
  queue: Promise.resolve(),  // actions go to the server one after another
  drag: null,        // {item, point, sentPoint, busy, frame, button} while a drag button is held
  documentUrl: null,
  stillHere: null,   // the timer that tells the server the page is still open
};

// What an open page tells the server every so often; a background tab's timers may run only once a
// minute, well within the time after which the server takes a silent session to be abandoned.
const kStillHereEvery = 20000;
// The same limit as `tesselwright run --document` has.
const kLargestDocument = 50 * 1024 * 1024;
// A request that takes longer than this shows that the page is waiting.
const kBusyAfter = 300;

const $ = (id) => document.getElementById(id);

function showNotice(text, kind) {
  $("notice-text").textContent = text;
  $("notice").className = kind || "";
  $("notice").hidden = false;
}

// ---- talking to the server -------------------------------------------------------------------------------

let waiting = 0;
async function request(method, path, body, headers) {
  const options = { method, headers: Object.assign({}, headers) };
  if (body !== undefined) {
    if (!options.headers["Content-Type"]) options.headers["Content-Type"] = "application/json";
    options.body = typeof body === "string" || body instanceof Blob ? body : JSON.stringify(body);
  }
  ++waiting;
  const busy = setTimeout(() => document.body.classList.toggle("waiting", waiting > 0), kBusyAfter);
  try {
    const response = await fetch(path, options);
    let data = null;
    try { data = await response.json(); } catch (e) { data = null; }
    return { status: response.status, data };
  } finally {
    clearTimeout(busy);
    if (--waiting === 0) document.body.classList.remove("waiting");
  }
}

const unreachable = "The playground's server cannot be reached: is `tesselwright serve` still running?";

// ---- sessions ---------------------------------------------------------------------------------------------

// Starts a fresh session, on the sample document or on `file` (a File the person chose or dropped).
function startSession(file) {
  if (page.starting) return page.starting;
  page.starting = begin(file).finally(() => { page.starting = null; });
  return page.starting;
}

async function begin(file) {
  if (file && file.size > kLargestDocument) {
    showNotice(file.name + ": the file is larger than 50 MiB, more than a document of swatches needs");
    return;
  }
  endSession();
  page.built = false;
  page.controls.clear();
  $("client").replaceChildren();
  $("notice").hidden = true;
  $("results").hidden = true;
  $("refusal").textContent = "";
  $("note").textContent = "";
  $("status").textContent = file ? "Opening " + file.name + "…" : "Starting a session…";
  let reply;
  try {
    reply = file
      ? await request("POST", "/api/sessions", file,
                      { "Content-Type": "image/svg+xml", "X-File-Name": encodeURIComponent(file.name) })
      : await request("POST", "/api/sessions");
  } catch (e) {
    $("status").textContent = "No session";
    showNotice(unreachable);
    return;
  }
  if (reply.status !== 201 || !reply.data || !reply.data.id) {
    $("status").textContent = "No session";
    $("view").hidden = true;
    showNotice((reply.data && reply.data.error) || "The session could not start (the server answered " +
               reply.status + ").", reply.status === 503 ? "info" : "");
    return;
  }
  page.session = reply.data.id;
  page.stillHere = setInterval(sayStillHere, kStillHereEvery);
  show(reply.data);
  // Taken up: a session nobody asks about soon after it was made counts as abandoned by its maker.
  sayStillHere();
}

// Ends the page's session, if it has one: its dialog is cancelled and its place freed for others.
function endSession() {
  clearInterval(page.stillHere);
  page.stillHere = null;
  if (!page.session) return;
  const old = page.session;
  page.session = null;
  // keepalive: the request still goes out when the page is being closed or reloaded.
  fetch("/api/sessions/" + old, { method: "DELETE", keepalive: true }).catch(() => {});
}

async function sayStillHere() {
  const session = page.session;
  if (!session || !page.state || page.state.phase !== "open") return;
  let reply;
  try {
    reply = await request("POST", "/api/sessions/" + session + "/alive", {});
  } catch (e) {
    return;  // a passing network fault; the next one may get through
  }
  if (session !== page.session) return;
  if (reply.status === 404) {
    sessionGone((reply.data && reply.data.error) || "The session ended.");
  } else if (reply.data && reply.data.phase && reply.data.phase !== "open") {
    // It ended while the page was quiet (left too long, or its process stopped): fetch the whole story.
    const state = await request("GET", "/api/sessions/" + session);
    if (state.data && state.data.phase) show(state.data);
  }
}

// The server no longer knows the session: show it ended, with every control disabled.
function sessionGone(message) {
  clearInterval(page.stillHere);
  page.stillHere = null;
  page.session = null;
  if (page.state) show(Object.assign({}, page.state, { phase: "ended", message, dialog: undefined }));
  else showNotice(message, "info");
}

// Sends one action after those before it; the answer is shown whatever it says.
function act(action) {
  if (action.kind !== "throw") $("sheet").hidden = true;  // its throws were made from other settings
  page.queue = page.queue.then(() => perform(action));
  return page.queue;
}

async function perform(action) {
  if (!page.session || !page.state || page.state.phase !== "open") return;
  const session = page.session;
  let reply;
  try {
    reply = await request("POST", "/api/sessions/" + session + "/actions", action);
  } catch (e) {
    showNotice(unreachable);
    return;
  }
  if (session !== page.session) return;
  if (reply.status === 404) {
    sessionGone((reply.data && reply.data.error) || "The session ended.");
    return;
  }
  if (!reply.data) {
    $("refusal").textContent = "The server answered " + reply.status + " without an explanation.";
    return;
  }
  if (reply.data.phase) show(reply.data);
  $("refusal").textContent = reply.data.error || "";
  $("note").textContent = (reply.data.notices || []).join(" ");
  document.body.dataset.actionsAnswered = String(Number(document.body.dataset.actionsAnswered || 0) + 1);
}

// ---- showing a state -------------------------------------------------------------------------------------

const phaseWords = { open: "the dialog is open", ok: "OK: the filter ran", cancelled: "cancelled", ended: "ended",
                     broken: "broken", failed: "failed" };

function show(state) {
  page.state = state;
  const phase = state.phase;
  // Signals for whoever watches the page (its browser tests): the phase as the page last showed it.
  document.body.dataset.phase = phase;
  const file = documentFile(state);
  $("status").textContent = "Session " + state.id.slice(0, 8) + "… · " + (file ? file + " · " : "") + "seed " +
    state.seed + " · " + phaseWords[phase];
  if (state.dialog) showDialog(state.dialog);
  if (state.document && state.document.svg) showDocument(state.document);
  showScript(state);
  const closed = phase !== "open";
  document.body.classList.toggle("closed", closed);
  $("throw-sheet").disabled = closed;
  if (closed) $("sheet").hidden = true;
  if (closed) {
    for (const element of page.controls.values()) {
      for (const control of [element, ...element.querySelectorAll("input, select, button")]) control.disabled = true;
    }
    page.drag = null;
    clearInterval(page.stillHere);
    page.stillHere = null;
  }
  if (phase === "ok") {
    showNotice(state.message || "The filter ran.", "info");
    for (const kind of ["svg", "png", "json"]) {
      const link = $("result-" + kind);
      const url = state.results && state.results[kind];
      link.hidden = !url;
      if (url) link.href = url;
    }
    $("results").hidden = false;
  } else if (phase === "cancelled" || phase === "ended") {
    showNotice(state.message || "The session ended.", "info");
  } else if (phase === "broken" || phase === "failed") {
    showNotice(state.message || "The session failed.");
  }
}

function documentFile(state) {
  const replay = state.replay || [];
  const at = replay.indexOf("--document");
  return at >= 0 ? replay[at + 1] : "";
}

// A word for a shell: as it is when it is plain, else in single quotes.
function shellWord(word) {
  return /^[A-Za-z0-9_.,:/=+@%-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
}

function showScript(state) {
  const command = ["tesselwright", "run", ...(state.replay || []), "--seed", state.seed, "--script", "FILE"];
  const lines = ["# tesselwright playground, seed " + state.seed,
                 "# replay: " + command.map(shellWord).join(" ")];
  $("script").textContent = lines.concat(state.actions || []).join("\n") + "\n";
}

// ---- the dialog's controls ---------------------------------------------------------------------------------

function place(element, bounds) {
  const [left, top, right, bottom] = bounds;
  element.style.left = left + "px";
  element.style.top = top + "px";
  element.style.width = Math.max(0, right - left) + "px";
  element.style.height = Math.max(0, bottom - top) + "px";
}

function decimals(item) {
  return Math.max(0, Math.min(10, item.precision || 0));
}

// Items the dialog shows without any caption, named for screen readers and in their tooltips only (the
// page shows nothing the toolkit does not hold).
const uncaptioned = { 45: "View zoom (%)" };

// The caption the server gives each item (the one rule the host names items by), as a name is spoken:
// without the colon a label ends with.
function spoken(caption) {
  return (caption || "").trim().replace(/:$/, "");
}

// Names a control for screen readers by its caption. Captions follow the page shown (a field's label is the
// one on its row of the page it is on), so a control is named again whenever its state changes.
function nameControl(element, item) {
  const caption = uncaptioned[item.id] || spoken(item.caption);
  if (item.kind === "spin" || item.kind === "popup") {
    element.setAttribute("aria-label", caption || "item " + item.id);
    if (uncaptioned[item.id]) element.title = caption;
  } else if (item.kind === "picture" && !item.text) {
    const name = item.tracked ? (caption ? "Drag " + caption : "Drag") : (caption ? caption + " page" : "item " + item.id);
    element.setAttribute("aria-label", name);
    element.title = item.tracked ? name + ": hold it and move over the document" : name;
    if (!item.tracked && caption) element.dataset.caption = caption.slice(0, 1);
  }
}

function build(dialog) {
  const client = $("client");
  client.replaceChildren();
  page.controls.clear();
  for (const item of dialog.items) {
    let element;
    switch (item.kind) {
      case "spin":
        element = document.createElement("input");
        element.type = "number";
        element.step = "any";
        element.pending = 0;
        element.addEventListener("change", () => commitSpin(item.id));
        element.addEventListener("keydown", (event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            event.stopPropagation();
            commitSpin(item.id);
          }
        });
        break;
      case "check": {
        element = document.createElement("label");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.addEventListener("change", () => {
          act({ kind: box.checked ? "tick" : "untick", item: item.id });
        });
        element.append(box, document.createElement("span"));
        break;
      }
      case "popup":
        element = document.createElement("select");
        element.addEventListener("change", () => act({ kind: "choose", item: item.id, index: element.selectedIndex }));
        break;
      case "button":
      case "picture":
        element = document.createElement("button");
        element.type = "button";
        if (item.tracked) {
          element.classList.add("tracked");
          element.addEventListener("pointerdown", (event) => {
            event.preventDefault();
            beginDrag(item.id, element, event);
          });
        } else {
          element.addEventListener("click", () => act({ kind: "press", item: item.id }));
        }
        break;
      case "frame":
        element = document.createElement("div");
        element.classList.add("frame");
        break;
      default:
        element = document.createElement("div");
        element.classList.add("static");
    }
    element.dataset.item = item.id;
    element.dataset.kind = item.kind;
    client.append(element);
    page.controls.set(item.id, element);
  }
  page.built = true;
  page.fittedWidth = undefined;
}

function showDialog(dialog) {
  if (!page.built || page.controls.size !== dialog.items.length) build(dialog);
  $("title").textContent = dialog.title;
  $("place").textContent = "at " + dialog.left + ", " + dialog.top;
  const client = $("client");
  client.style.width = dialog.width + "px";
  client.style.height = dialog.height + "px";
  client.style.fontFamily = '"' + dialog.font.family + '", Tahoma, Arial, sans-serif';
  client.style.fontSize = dialog.font.pixels + "px";
  if (page.fittedWidth !== dialog.width) fitDialog();
  for (const item of dialog.items) {
    const element = page.controls.get(item.id);
    if (!element) continue;
    // A drag changes a field or two: the other items, as they were, cost nothing to show again.
    const held = JSON.stringify(item);
    if (element.held === held && !(item.kind === "spin" && element.pending === 0 &&
                                   element.value !== element.dataset.shown && document.activeElement !== element)) {
      continue;
    }
    element.held = held;
    place(element, item.bounds);
    if (item.visible) nameControl(element, item);
    element.classList.toggle("hidden", !item.visible);
    element.classList.toggle("bold", item.bold);
    element.classList.toggle("italic", item.italic);
    element.classList.toggle("disabled", !item.enabled);
    switch (item.kind) {
      case "spin": {
        element.disabled = !item.enabled;
        element.min = item.min === null ? "" : item.min;
        element.max = item.max === null ? "" : item.max;
        const shown = Number(item.value).toFixed(decimals(item));
        // While answers to its own values are on their way, or while the person is typing a value not yet
        // committed, the field keeps what it shows; the last answer brings it back in step.
        const typing = document.activeElement === element && element.value !== element.dataset.shown &&
          element.value !== element.dataset.committed && element.value !== "";
        if (element.pending === 0 && !typing) element.value = shown;
        else element.held = undefined;  // to be brought in step by a later state
        element.dataset.shown = shown;
        break;
      }
      case "check": {
        const box = element.firstChild;
        box.checked = item.checked;
        box.disabled = !item.enabled;
        element.lastChild.textContent = item.text;
        break;
      }
      case "popup": {
        const texts = item.entries.map((entry) => entry.text);
        const present = Array.from(element.options).map((option) => option.text);
        if (texts.join("\n") !== present.join("\n")) {
          element.replaceChildren(...texts.map((text) => new Option(text)));
        }
        element.selectedIndex = item.selected;
        element.disabled = !item.enabled;
        break;
      }
      case "button":
      case "picture":
        element.textContent = item.text;
        element.disabled = !item.enabled;
        break;
      case "frame":
        break;
      default:
        element.textContent = item.text;
    }
  }
  showPreviewNote(dialog);
}

// With "Preview" unticked the plug-in draws nothing more and takes nothing back: the document keeps the
// last preview until OK builds the result or Cancel undoes it, as the host would show it.
function showPreviewNote(dialog) {
  const preview = dialog.items.find((item) => item.kind === "check" && item.text.trim() === "Preview");
  $("preview-note").hidden = !preview || preview.checked;
}

function commitSpin(id) {
  const element = page.controls.get(id);
  if (!element || element.value === element.dataset.shown && element.pending === 0) return;
  const text = element.value === "" ? element.dataset.shown : element.value;
  element.dataset.committed = element.value;
  ++element.pending;
  act({ kind: "type", item: id, text }).finally(() => {
    --element.pending;
    if (element.pending === 0 && page.state && page.state.dialog) showDialog(page.state.dialog);
  });
}

// A dialog wider than the screen (a phone) is shown smaller, whole, so that OK and Cancel stay in reach.
function fitDialog() {
  const dialog = $("dialog");
  page.fittedWidth = page.state && page.state.dialog ? page.state.dialog.width : undefined;
  const width = page.state && page.state.dialog ? page.state.dialog.width + 8 : 0;
  const room = $("dialog-area").clientWidth;
  dialog.style.zoom = width > 0 && room > 0 && room < width ? String(room / width) : "";
}

// ---- the document view and drags ---------------------------------------------------------------------------

function showDocument(view) {
  const image = $("document");
  $("view").hidden = false;
  const blob = new Blob([view.svg], { type: "image/svg+xml" });
  const url = URL.createObjectURL(blob);
  const old = page.documentUrl;
  page.documentUrl = url;
  if (old) image.addEventListener("load", () => URL.revokeObjectURL(old), { once: true });
  // Counted once the new picture is in place, for whoever waits for it.
  image.addEventListener("load", () => {
    document.body.dataset.pictures = String(Number(document.body.dataset.pictures || 0) + 1);
  }, { once: true });
  if (view.view) {
    image.width = view.view.width;
    image.height = view.view.height;
    $("view-info").textContent = "The document's view: " + view.view.width + " × " + view.view.height +
      " pixels at zoom " + Number(view.view.zoom).toFixed(2) + ", centred on (" +
      view.view.center.map((n) => Number(n).toFixed(1)).join(", ") + ")";
  }
  image.src = url;
}

function beginDrag(item, button, event) {
  if (!page.state || page.state.phase !== "open") return;
  page.drag = { item, point: null, sentPoint: null, busy: false, frame: false, button, pointer: event.pointerId };
  button.classList.add("pressed");
  $("view").classList.add("dragging");
  // A touch stays with the element it began on; the page follows the pointer wherever it goes.
  if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
}

function viewPoint(event) {
  const image = $("document");
  const rect = image.getBoundingClientRect();
  const scaleX = image.width / rect.width;
  const scaleY = image.height / rect.height;
  return { h: Math.round((event.clientX - rect.left) * scaleX), v: Math.round((event.clientY - rect.top) * scaleY),
           inside: event.clientX >= rect.left && event.clientX < rect.right && event.clientY >= rect.top &&
                   event.clientY < rect.bottom };
}

// Never more than one tracking event on its way, and at most one per animation frame while none is: a
// slow answer makes the page skip to the latest point instead of falling behind, and an answer that comes
// while the pointer has moved on sends the new point at once, so that the view can follow every frame.
function flushDrag() {
  const drag = page.drag;
  if (!drag) return;
  drag.frame = false;
  if (drag.busy || !drag.point) return;
  if (drag.sentPoint && drag.sentPoint.h === drag.point.h && drag.sentPoint.v === drag.point.v) return;
  drag.busy = true;
  drag.sentPoint = drag.point;
  act({ kind: "drag", item: drag.item, h: drag.point.h, v: drag.point.v }).then(() => {
    drag.busy = false;
    if (page.drag === drag) flushDrag();
  });
}

document.addEventListener("pointermove", (event) => {
  const drag = page.drag;
  if (!drag || event.pointerId !== drag.pointer) return;
  const point = viewPoint(event);
  if (!point.inside) return;
  drag.point = { h: point.h, v: point.v };
  if (!drag.frame) { drag.frame = true; requestAnimationFrame(flushDrag); }
});

function endDrag(event) {
  const drag = page.drag;
  if (!drag || event.pointerId !== drag.pointer) return;
  page.drag = null;
  drag.button.classList.remove("pressed");
  $("view").classList.remove("dragging");
  // The last point the pointer reached counts, even if its frame had not come yet.
  if (drag.point && (!drag.sentPoint || drag.sentPoint.h !== drag.point.h || drag.sentPoint.v !== drag.point.v)) {
    act({ kind: "drag", item: drag.item, h: drag.point.h, v: drag.point.v });
  }
}
document.addEventListener("pointerup", endDrag);
document.addEventListener("pointercancel", endDrag);

// ---- panning the view -------------------------------------------------------------------------------------

// The view is the host's document window: panning scrolls it, so its centre moves. Each pan is an action
// like any other, so the Actions panel's script replays it, and the drag buttons read their points
// through the moved view from then on.
const kPanStep = 50;  // view pixels an arrow key moves the picture; ten times as far with Shift

// Moves the picture by (dx, dy) view pixels, counted from wherever earlier pans have left the centre by
// the time this one goes out.
function panBy(dx, dy) {
  page.queue = page.queue.then(() => {
    const view = page.state && page.state.document && page.state.document.view;
    if (!view || !view.center) return;
    const zoom = Number(view.zoom) || 1;
    // Artwork y points up, view pixels count down.
    const h = Math.round((view.center[0] - dx / zoom) * 100) / 100;
    const v = Math.round((view.center[1] + dy / zoom) * 100) / 100;
    return perform({ kind: "pan", h, v });
  });
  return page.queue;
}

(function panTheView() {
  const area = $("view");
  const image = $("document");
  let start = null;
  // The picture follows the pointer at once; the server's picture of the moved view then replaces it.
  image.addEventListener("load", () => { if (!start) image.style.transform = ""; });
  area.addEventListener("pointerdown", (event) => {
    // The primary or middle button, a pen or a finger; a drag button's own drag never begins here.
    if (page.drag || !page.state || page.state.phase !== "open" || event.button > 1) return;
    event.preventDefault();
    area.focus({ preventScroll: true });
    start = { x: event.clientX, y: event.clientY, pointer: event.pointerId };
    // The pan follows the pointer off the view; a pointer that is already gone cannot be held.
    try { area.setPointerCapture(event.pointerId); } catch (e) { /* followed while over the view */ }
    area.classList.add("panning");
  });
  area.addEventListener("pointermove", (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    image.style.transform = "translate(" + (event.clientX - start.x) + "px," + (event.clientY - start.y) + "px)";
  });
  const end = (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    const rect = image.getBoundingClientRect();
    // The picture may be shown smaller than the view is wide (a phone): count in the view's own pixels.
    const scale = rect.width > 0 ? image.width / rect.width : 1;
    const dx = Math.round((event.clientX - start.x) * scale), dy = Math.round((event.clientY - start.y) * scale);
    start = null;
    area.classList.remove("panning");
    if (event.type !== "pointerup" || (dx === 0 && dy === 0)) {
      image.style.transform = "";
      return;
    }
    const before = page.state && page.state.document && page.state.document.svg;
    panBy(dx, dy).then(() => {
      // Refused, or the session ended: no new picture comes to take the shifted one's place.
      if (!page.state || !page.state.document || page.state.document.svg === before) image.style.transform = "";
    });
  };
  area.addEventListener("pointerup", end);
  area.addEventListener("pointercancel", end);
  // The middle button's own scrolling would fight the pan.
  area.addEventListener("mousedown", (event) => { if (event.button === 1) event.preventDefault(); });
  area.addEventListener("keydown", (event) => {
    const steps = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[event.key];
    if (!steps || !page.state || page.state.phase !== "open") return;
    event.preventDefault();
    const step = event.shiftKey ? 10 * kPanStep : kPanStep;
    panBy(steps[0] * step, steps[1] * step);
  });
})();

// ---- moving the dialog ------------------------------------------------------------------------------------

(function moveDialog() {
  let start = null;
  const dialog = $("dialog");
  $("titlebar").addEventListener("pointerdown", (event) => {
    if (!page.state || page.state.phase !== "open") return;
    start = { x: event.clientX, y: event.clientY, pointer: event.pointerId };
    $("titlebar").setPointerCapture(event.pointerId);
    dialog.classList.add("moving");
    event.preventDefault();
  });
  $("titlebar").addEventListener("pointermove", (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    dialog.style.transform = "translate(" + (event.clientX - start.x) + "px," + (event.clientY - start.y) + "px)";
  });
  const end = (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    const dx = Math.round(event.clientX - start.x), dy = Math.round(event.clientY - start.y);
    start = null;
    dialog.style.transform = "";
    dialog.classList.remove("moving");
    if (event.type === "pointerup" && (dx !== 0 || dy !== 0)) act({ kind: "move", dx, dy });
  };
  $("titlebar").addEventListener("pointerup", end);
  $("titlebar").addEventListener("pointercancel", end);
})();

// ---- keyboard ---------------------------------------------------------------------------------------------

document.addEventListener("keydown", (event) => {
  if (!page.state || page.state.phase !== "open") return;
  const target = event.target;
  if (!$("dialog").contains(target) && target !== document.body) return;
  if (event.key === "Enter" && !(target instanceof HTMLButtonElement) && !(target instanceof HTMLSelectElement)) {
    event.preventDefault();
    act({ kind: "press", item: 1 });
  } else if (event.key === "Escape") {
    event.preventDefault();
    act({ kind: "press", item: 2 });
  }
});

// ---- page set-up ------------------------------------------------------------------------------------------

$("restart").addEventListener("click", () => startSession());
$("notice-restart").addEventListener("click", () => startSession());
$("open-file").addEventListener("change", () => {
  const file = $("open-file").files[0];
  $("open-file").value = "";
  if (file) startSession(file);
});
(function dropOnView() {
  const area = $("view-area");
  area.addEventListener("dragover", (event) => {
    if (!Array.from(event.dataTransfer.types).includes("Files")) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    area.classList.add("dropping");
  });
  area.addEventListener("dragleave", () => area.classList.remove("dropping"));
  area.addEventListener("drop", (event) => {
    area.classList.remove("dropping");
    const file = event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    startSession(file);
  });
})();
// ---- a sheet of throws -------------------------------------------------------------------------------------
// "Throw 12" asks the session for twelve throws of Tumble from the dialog as it stands, each made in a copy
// of the session so that the session itself is untouched. Clicking one takes it: the action "throw SEED"
// makes the same throw in the session, and the Actions list keeps it like any other action.

async function throwSheet() {
  if (!page.session || !page.state || page.state.phase !== "open") return;
  const session = page.session;
  $("throw-sheet").disabled = true;
  $("sheet-info").textContent = "Throwing…";
  let reply;
  try {
    await page.queue;  // from the settings after every action already sent
    reply = await request("POST", "/api/sessions/" + session + "/sheet", { count: 12 });
  } catch (e) {
    showNotice(unreachable);
    return;
  } finally {
    $("throw-sheet").disabled = false;
  }
  if (session !== page.session) return;
  if (!reply.data || !reply.data.sheet) {
    $("sheet-info").textContent = (reply.data && reply.data.error) || "No sheet: the server answered " + reply.status + ".";
    return;
  }
  if (reply.data.phase) show(reply.data);
  showSheet(reply.data.sheet);
}

function showSheet(sheet) {
  const buttons = sheet.throws.map((one) => {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "throw";
    button.dataset.seed = one.seed;
    if (one.record) button.dataset.record = JSON.stringify(one.record);
    if (one.png) {
      const picture = document.createElement("img");
      picture.src = "data:image/png;base64," + one.png;
      picture.alt = "throw " + one.number;
      button.append(picture);
    } else {
      button.disabled = true;
      button.title = one.error || "";
    }
    button.append(one.number + " · seed " + one.seed);
    button.addEventListener("click", () => {
      for (const other of $("sheet-grid").children) other.classList.toggle("taken", other === button);
      act({ kind: "throw", seed: one.seed });
    });
    return button;
  });
  $("sheet-grid").replaceChildren(...buttons);
  $("sheet-info").textContent = buttons.length + " throws from the dialog's settings: click one to take it.";
  $("sheet").hidden = false;
}

$("throw-sheet").addEventListener("click", throwSheet);

$("save-script").addEventListener("click", () => {
  const blob = new Blob([$("script").textContent], { type: "text/plain" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = "tesselwright-session.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});
// A closed or reloaded page ends its session at once instead of holding a place until it expires.
window.addEventListener("pagehide", endSession);
// A page brought back from the browser's back-forward cache ended its session when it was left.
window.addEventListener("pageshow", (event) => { if (event.persisted) startSession(); });
window.addEventListener("resize", fitDialog);
startSession();
