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
  drag: null,        // {item, button, pointer} while a drag button is held
  documentUrl: null,
  retired: [],       // pictures shown before the one being put in place, freed once it is
  stillHere: null,   // the timer that tells the server the page is still open
};

// What an open page tells the server every so often; a background tab's timers may run only once a
// minute, well within the time after which the server takes a silent session to be abandoned.
const kStillHereEvery = 20000;
// The same limit as `tesselwright run --document` has.
const kLargestDocument = 50 * 1024 * 1024;
// The name "Save as script" gives the file.
const kScriptName = "tesselwright-session.txt";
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
  $("file-problem").textContent = "";
  if (file && file.size > kLargestDocument) {
    $("file-problem").textContent = file.name + ": the file is larger than 50 MiB, more than a document of swatches needs.";
    return;
  }
  leaveLine();
  const going = page.session && page.state && page.state.phase === "open" ? page.session : null;
  if (!file) {
    endSession();
    clearPage();
  }
  $("status").textContent = file ? "Opening " + file.name + "…" : "Starting a session…";
  let reply;
  try {
    if (file) {
      const headers = { "Content-Type": "image/svg+xml", "X-File-Name": encodeURIComponent(file.name) };
      // An open session goes on with the document: a file that cannot be used costs it nothing.
      reply = going ? await request("POST", "/api/sessions/" + going + "/document", file, headers)
                    : await request("POST", "/api/sessions", file, headers);
    } else {
      reply = await waitInLine();
      if (!reply) return;  // another start took over
    }
  } catch (e) {
    if (file) $("file-problem").textContent = unreachable;
    else { $("status").textContent = "No session"; showNotice(unreachable); }
    return;
  }
  if (reply.status !== 201 || !reply.data || !reply.data.id) {
    const why = (reply.data && reply.data.error) || "The session could not start (the server answered " +
                reply.status + ").";
    if (file) {
      // Said beside the file control; whatever the page showed goes on.
      $("file-problem").textContent = why;
      if (page.state) show(page.state);
      else $("status").textContent = "No session";
      return;
    }
    $("status").textContent = "No session";
    $("view").hidden = true;
    showNotice(why, reply.status === 503 ? "info" : "");
    return;
  }
  if (file) {
    // The server ended the old session when this one opened; its page state goes with it.
    if (page.session !== going) endSession();
    clearInterval(page.stillHere);
    page.session = null;
    clearPage();
  }
  page.session = reply.data.id;
  page.stillHere = setInterval(sayStillHere, kStillHereEvery);
  show(reply.data);
  // Taken up: a session nobody asks about soon after it was made counts as abandoned by its maker.
  sayStillHere();
}

function clearPage() {
  page.built = false;
  page.state = null;
  page.controls.clear();
  $("client").replaceChildren();
  $("notice").hidden = true;
  $("results").hidden = true;
  $("refusal").textContent = "";
  $("note").textContent = "";
  sender.item = sender.point = sender.sent = null;
  keyPoints.clear();
}

// A busy playground puts the page in line: the page shows its place and asks again with its ticket as
// often as the server says (every 2 s), until it is first and a place is free. Returns the server's answer
// that ends the wait (the session, or a refusal), or null when another start took over.
async function waitInLine() {
  const waiting = page.line = { ticket: null };
  let reply = await request("POST", "/api/sessions", undefined, { "X-Wait-In-Line": "yes" });
  for (let failures = 0; ;) {
    if (page.line !== waiting) return null;
    if (reply.status === 202 && reply.data && reply.data.ticket) {
      waiting.ticket = reply.data.ticket;
      document.body.dataset.phase = "waiting";
      document.body.dataset.place = String(reply.data.position);
      $("status").textContent = "Waiting for a place: number " + reply.data.position + " in line";
      showNotice(reply.data.message, "info");
      $("notice-restart").hidden = true;
    } else if (reply.status === 404 && waiting.ticket) {
      waiting.ticket = null;  // the place was given up (the computer slept, say): in line again
    } else {
      page.line = null;
      delete document.body.dataset.place;
      $("notice-restart").hidden = false;
      if (reply.status === 201) $("notice").hidden = true;
      return reply;
    }
    const pause = reply.data && reply.data.retryAfter > 0 ? reply.data.retryAfter * 1000 : 2000;
    await new Promise((resume) => setTimeout(resume, pause));
    if (page.line !== waiting) return null;
    try {
      reply = await request("POST", "/api/sessions", undefined,
                            waiting.ticket ? { "X-Line-Ticket": waiting.ticket } : { "X-Wait-In-Line": "yes" });
      failures = 0;
    } catch (e) {
      // The server cannot be reached: asked again after a pause that grows, up to about a minute.
      if (++failures > 6) throw e;
      await new Promise((resume) => setTimeout(resume, 1000 * 2 ** failures));
      // Asked again at once, with the place the page holds.
      reply = { status: 202, data: Object.assign({}, reply.data, { retryAfter: 0.01 }) };
    }
  }
}

// Gives up the page's place in line, if it has one.
function leaveLine() {
  const waiting = page.line;
  page.line = null;
  if (waiting && waiting.ticket) {
    fetch("/api/line/" + waiting.ticket, { method: "DELETE", keepalive: true }).catch(() => {});
  }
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
  $("note").textContent = (state.notices || []).join(" ");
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

// The actions as a script file (what "Save as script" writes), and a command that replays them as it is
// pasted into a shell: the script comes with it as a here-document, so there is no file to save first.
function showScript(state) {
  const options = ["run", ...(state.replay || []), "--seed", state.seed];
  const lines = ["# tesselwright playground, seed " + state.seed,
                 "# replay: " + ["tesselwright", ...options, "--script", kScriptName].map(shellWord).join(" ")];
  const actions = state.actions || [];
  $("script").textContent = lines.concat(actions).join("\n") + "\n";
  $("replay").textContent = ["tesselwright", ...options, "--script", "-"].map(shellWord).join(" ") +
    " <<'ACTIONS'\n" + actions.map((line) => line + "\n").join("") + "ACTIONS\n";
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

// Names a control for screen readers by the name the server gives it (the caption a person reads on the
// page shown, by the host's one caption rule). Captions follow the page shown (a field's label is the one
// on its row of the page it is on), so a control is named again whenever its state changes.
function nameControl(element, item) {
  if (!item.name) return;
  if (item.kind === "spin" || item.kind === "popup") {
    element.setAttribute("aria-label", item.name);
    // A field the dialog shows without a caption tells a pointer what it is.
    element.title = item.caption ? "" : item.name;
  } else if (item.kind === "picture" && !item.text) {
    element.setAttribute("aria-label", item.name);
    element.title = item.tracked ? item.name + ": hold it and move over the document, or press the arrow keys"
                                 : item.name;
    // The dialog's page buttons have no picture: the page shows its caption's initial (all of it on a phone).
    if (item.pageButton && item.caption) {
      element.dataset.caption = item.caption.trim();
      element.dataset.initial = item.caption.trim().slice(0, 1);
    }
  }
}

// The page buttons are the dialog's tabs: the one shown is selected and the only one Tab stops at; the
// arrow keys move between them (and show the page, as a click does).
function showTab(element, item) {
  element.setAttribute("role", "tab");
  element.setAttribute("aria-selected", String(Boolean(item.selected)));
  element.tabIndex = item.selected ? 0 : -1;
}

function tabKey(event) {
  const tabs = Array.from($("tablist").querySelectorAll('[role="tab"]:not(.hidden)'));
  const at = tabs.indexOf(event.currentTarget);
  const to = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0,
               End: tabs.length - 1 }[event.key];
  if (to === undefined || at < 0) return;
  event.preventDefault();
  const next = tabs[(to + tabs.length) % tabs.length];
  next.focus();
  if (next !== event.currentTarget && !next.disabled) next.click();
}

// Puts the controls in the order the server gives (the order a person reads the dialog in), so that Tab
// follows it, each after the label it is captioned by (a phone shows them one after another in this
// order). Only what is out of place moves, and the control that has the focus keeps it.
function orderControls(dialog) {
  const client = $("client");
  const focused = document.activeElement;
  const items = new Map(dialog.items.map((item) => [item.id, item]));
  const labels = new Set();
  let last = $("tablist");
  const put = (element) => {
    if (last.nextSibling !== element) client.insertBefore(element, last.nextSibling);
    last = element;
  };
  for (const id of dialog.order || []) {
    const element = page.controls.get(id);
    if (!element || element.parentNode !== client) continue;
    const item = items.get(id);
    const label = item && item.captionItem !== null && !item.pageButton ? page.controls.get(item.captionItem) : null;
    if (label && !labels.has(label)) {
      labels.add(label);
      put(label);
    }
    put(element);
  }
  for (const element of client.querySelectorAll(".static")) element.classList.toggle("row-label", labels.has(element));
  if (focused && focused !== document.activeElement && focused.isConnected) focused.focus({ preventScroll: true });
}

function build(dialog) {
  const client = $("client");
  const tablist = document.createElement("div");
  tablist.id = "tablist";
  tablist.setAttribute("role", "tablist");
  tablist.setAttribute("aria-label", "Pages");
  const problem = document.createElement("div");
  problem.id = "field-problem";
  problem.setAttribute("role", "alert");
  problem.hidden = true;
  client.replaceChildren(tablist);
  page.controls.clear();
  for (const item of dialog.items) {
    let element;
    switch (item.kind) {
      case "spin":
        // A text field rather than a number field: a number field throws away what it cannot read (a
        // decimal comma, say) without a word, and the page reads what people type itself.
        element = document.createElement("input");
        element.type = "text";
        element.inputMode = item.precision > 0 ? "decimal" : "numeric";
        element.autocomplete = "off";
        element.spellcheck = false;
        element.setAttribute("role", "spinbutton");
        element.pending = 0;
        element.addEventListener("change", () => commitSpin(item.id));
        element.addEventListener("input", () => clearProblem(element));
        element.addEventListener("keydown", (event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            event.stopPropagation();
            commitSpin(item.id);
          } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
            event.preventDefault();
            stepSpin(item.id, (event.key === "ArrowUp" ? 1 : -1) * (event.shiftKey ? 10 : 1));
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
            element.focus({ preventScroll: true });
            beginDrag(item.id, element, event);
          });
          element.addEventListener("keydown", (event) => keyDrag(item.id, event));
          element.addEventListener("blur", () => hideKeyPointer());
        } else if (item.pageButton) {
          element.id = "tab-" + item.id;
          element.addEventListener("click", () => act({ kind: "press", item: item.id }));
          element.addEventListener("keydown", tabKey);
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
    (item.pageButton ? tablist : client).append(element);
    page.controls.set(item.id, element);
  }
  client.append(problem);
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
        element.range = { min: item.min, max: item.max, decimals: decimals(item) };
        if (item.min === null) element.removeAttribute("aria-valuemin");
        else element.setAttribute("aria-valuemin", item.min);
        if (item.max === null) element.removeAttribute("aria-valuemax");
        else element.setAttribute("aria-valuemax", item.max);
        element.setAttribute("aria-valuenow", item.value);
        const shown = Number(item.value).toFixed(decimals(item));
        // While answers to its own values are on their way, or while the person is typing a value not yet
        // committed, the field keeps what it shows; the last answer brings it back in step.
        const typing = document.activeElement === element && element.value !== element.dataset.shown &&
          element.value !== element.dataset.committed && element.value !== "";
        if (element.pending === 0 && !typing && !element.problem) element.value = shown;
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
        if (item.pageButton) showTab(element, item);
        break;
      case "frame":
        break;
      default:
        element.textContent = item.text;
    }
  }
  orderControls(dialog);
  showPreviewNote(dialog);
}

// With "Preview" unticked the plug-in draws nothing more and takes nothing back: the document keeps the
// last preview until OK builds the result or Cancel undoes it, as the host would show it.
function showPreviewNote(dialog) {
  const preview = dialog.items.find((item) => item.kind === "check" && item.text.trim() === "Preview");
  $("preview-note").hidden = !preview || preview.checked;
}

// A number as people type it: digits with a decimal point or a decimal comma (12,5 is 12.5), a sign, and
// spaces around it. Returns the number as the dialog reads it ("12.5"), or null when it is not one; a
// point and a comma together (1.234,5 or 1,234.5) could be read two ways, so it is refused.
function readNumber(text) {
  const trimmed = text.trim().replace(/^\u2212/, "-");
  const found = /^([+-]?)(\d*)(?:[.,](\d*))?$/.exec(trimmed);
  if (!found || (found[2] === "" && (found[3] || "") === "")) return null;
  return (found[1] === "-" ? "-" : "") + (found[2] || "0") + (found[3] ? "." + found[3] : "");
}

// Says beside a field why what was typed there is not taken; the field keeps it, to be put right.
function showProblem(element, sentence) {
  const problem = $("field-problem");
  element.problem = true;
  element.setAttribute("aria-invalid", "true");
  element.setAttribute("aria-describedby", "field-problem");
  problem.textContent = sentence;
  problem.style.left = element.style.left;
  problem.style.top = (parseFloat(element.style.top) + parseFloat(element.style.height) + 1) + "px";
  problem.hidden = false;
}

function clearProblem(element) {
  if (!element.problem) return;
  element.problem = false;
  element.removeAttribute("aria-invalid");
  element.removeAttribute("aria-describedby");
  $("field-problem").hidden = true;
}

function commitSpin(id) {
  const element = page.controls.get(id);
  if (!element || element.value === element.dataset.shown && element.pending === 0) return;
  // Enter commits, and leaving the field then must not send the same value again.
  if (element.pending > 0 && element.value === element.dataset.committed) return;
  const typed = element.value === "" ? element.dataset.shown : element.value;
  const text = readNumber(typed);
  if (text === null) {
    showProblem(element, "Not a number: \"" + typed.trim().slice(0, 20) + "\". Type digits, with a point or a comma " +
                         "before the decimals.");
    return;
  }
  clearProblem(element);
  element.dataset.committed = element.value;
  ++element.pending;
  act({ kind: "type", item: id, text: String(Number(text)) }).finally(() => {
    --element.pending;
    // Shown again even when the dialog holds what it held before (0 typed over 0.00): the field then
    // shows it as the dialog does, and leaving it sends nothing more.
    element.held = undefined;
    if (element.pending === 0 && page.state && page.state.dialog) showDialog(page.state.dialog);
  });
}

// The arrow keys step a field by one (ten with Shift) within its range, as a number field's arrows do.
function stepSpin(id, by) {
  const element = page.controls.get(id);
  if (!element || element.disabled) return;
  const read = readNumber(element.value);
  let value = (read === null ? Number(element.dataset.shown) : Number(read)) + by;
  const range = element.range || {};
  if (range.min !== null && range.min !== undefined) value = Math.max(range.min, value);
  if (range.max !== null && range.max !== undefined) value = Math.min(range.max, value);
  element.value = value.toFixed(range.decimals || 0);
  commitSpin(id);
}

// The width below which the page lays the dialog's controls out one after another (as the style sheet does).
const phoneLayout = matchMedia("(max-width: 700px)");
// A dialog wider than the room it has is shown smaller, whole, so that OK and Cancel stay in reach.
function fitDialog() {
  const dialog = $("dialog");
  // A phone shows the controls one after another instead, at a size a finger can use.
  if (phoneLayout.matches) {
    dialog.style.zoom = "";
    return;
  }
  page.fittedWidth = page.state && page.state.dialog ? page.state.dialog.width : undefined;
  // The dialog and its 2-pixel frame.
  const width = page.state && page.state.dialog ? page.state.dialog.width + 4 : 0;
  const room = $("dialog-area").clientWidth;
  dialog.style.zoom = width > 0 && room > 0 && room < width ? String(room / width) : "";
}

// ---- the document view and drags ---------------------------------------------------------------------------

// The new picture is decoded before it takes the old one's place, so that the view never shows a blank
// or half-drawn frame; a picture that comes while an older one is still decoding makes the older one's
// swap pointless, and only the latest is shown.
let pictureNumber = 0;
async function showDocument(view) {
  const image = $("document");
  $("view").hidden = false;
  const number = ++pictureNumber;
  const url = URL.createObjectURL(new Blob([view.svg], { type: "image/svg+xml" }));
  const next = new Image();
  next.src = url;
  try {
    await next.decode();
  } catch (e) {
    // Not decodable: shown all the same, so that the page says what the browser makes of it.
  }
  if (number !== pictureNumber) {
    URL.revokeObjectURL(url);
    return;
  }
  if (page.documentUrl) page.retired.push(page.documentUrl);
  page.documentUrl = url;
  if (view.view) {
    image.width = view.view.width;
    image.height = view.view.height;
    $("view-info").textContent = "The document's view: " + view.view.width + " × " + view.view.height +
      " pixels at zoom " + Number(view.view.zoom).toFixed(2) + ", centred on (" +
      view.view.center.map((n) => Number(n).toFixed(1)).join(", ") + ")";
  }
  // Already decoded: the browser shows it in the same frame.
  image.src = url;
}

// Counted once a new picture is in place, for whoever waits for it; the pictures it replaced go.
$("document").addEventListener("load", () => {
  for (const url of page.retired.splice(0)) URL.revokeObjectURL(url);
  document.body.dataset.pictures = String(Number(document.body.dataset.pictures || 0) + 1);
});

function beginDrag(item, button, event) {
  if (!page.state || page.state.phase !== "open") return;
  page.drag = { item, button, pointer: event.pointerId };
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

// The points a drag sends, by mouse, finger or keyboard: the moves of one animation frame are merged and
// only the latest point goes out, with never more than one tracking event on its way. An answer that
// comes while the pointer has moved on sends the latest point at once, so that the view follows at the
// display's rate when the server keeps up, and skips to the latest point when it does not.
const sender = { item: null, point: null, sent: null, busy: false, frame: false };

function dragTo(item, point) {
  if (sender.item !== item) {
    sender.item = item;
    sender.sent = null;
  }
  sender.point = point;
  if (!sender.frame) {
    sender.frame = true;
    requestAnimationFrame(flushDrag);
  }
}

function flushDrag() {
  sender.frame = false;
  const { item, point, sent } = sender;
  if (sender.busy || !point || (sent && sent.h === point.h && sent.v === point.v)) return;
  sender.busy = true;
  sender.sent = point;
  act({ kind: "drag", item, h: point.h, v: point.v }).then(() => {
    sender.busy = false;
    // The pointer moved on while the answer was on its way: the latest point goes out at once, so that
    // the next answer is on its way while the browser draws this one.
    if (sender.point !== sender.sent) flushDrag();
  });
}

document.addEventListener("pointermove", (event) => {
  const drag = page.drag;
  if (!drag || event.pointerId !== drag.pointer) return;
  const point = viewPoint(event);
  if (!point.inside) return;
  dragTo(drag.item, { h: point.h, v: point.v });
});

function endDrag(event) {
  const drag = page.drag;
  if (!drag || event.pointerId !== drag.pointer) return;
  page.drag = null;
  drag.button.classList.remove("pressed");
  $("view").classList.remove("dragging");
  // The last point the pointer reached counts, even if its frame had not come yet: it goes out with the
  // next frame, or as soon as the answer on its way comes back.
}
document.addEventListener("pointerup", endDrag);
document.addEventListener("pointercancel", endDrag);

// A drag button from the keyboard: the arrow keys move a pointer over the document (10 view pixels a
// press, 50 with Shift) from the centre of the view, or from where this button's last drag by keyboard
// left it, and each move drags the button there, as the mouse would. The pointer is shown on the view.
const kKeyDragStep = 10;
const keyPoints = new Map();

function keyDrag(item, event) {
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
  if (!steps || !page.state || page.state.phase !== "open") return;
  event.preventDefault();
  event.stopPropagation();
  const image = $("document");
  const width = image.width || 800, height = image.height || 600;
  const from = keyPoints.get(item) || { h: Math.round(width / 2), v: Math.round(height / 2) };
  const step = event.shiftKey ? 5 * kKeyDragStep : kKeyDragStep;
  const point = { h: Math.max(0, Math.min(width - 1, from.h + steps[0] * step)),
                  v: Math.max(0, Math.min(height - 1, from.v + steps[1] * step)) };
  keyPoints.set(item, point);
  showKeyPointer(point);
  dragTo(item, point);
}

function showKeyPointer(point) {
  const image = $("document");
  const marker = $("key-pointer");
  const scale = image.getBoundingClientRect().width / (image.width || 1);
  marker.style.left = point.h * scale + "px";
  marker.style.top = point.v * scale + "px";
  marker.hidden = false;
}

function hideKeyPointer() {
  $("key-pointer").hidden = true;
}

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

$("copy-replay").addEventListener("click", async () => {
  try {
    await navigator.clipboard.writeText($("replay").textContent);
    $("copied").textContent = "Copied.";
  } catch (e) {
    // No clipboard for this page (an address other than this machine's, say): the text is selected.
    getSelection().selectAllChildren($("replay"));
    $("copied").textContent = "Selected: copy it with Ctrl+C.";
  }
});

$("save-script").addEventListener("click", () => {
  const blob = new Blob([$("script").textContent], { type: "text/plain" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = kScriptName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});
// A closed or reloaded page ends its session at once instead of holding a place until it expires.
window.addEventListener("pagehide", () => { leaveLine(); endSession(); });
// A page brought back from the browser's back-forward cache ended its session when it was left.
window.addEventListener("pageshow", (event) => { if (event.persisted) startSession(); });
window.addEventListener("resize", fitDialog);
startSession();
