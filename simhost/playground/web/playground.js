// The playground's page: the plug-in's settings dialog as real controls, built from the state the server
// sends after every action, and the document beside it. Every control sends a user action; the server's
// answer replaces what the page shows, so the page never shows anything the toolkit does not hold.
//
// The page's scripts, loaded in this order and sharing their top-level names: this one (talking to the
// server · sessions: start, a place in line, own document, still-here, end · showing a state), then
// dialog_controls.js (the dialog's controls), document_view.js (the document view, drags and panning) and
// page_setup.js (moving the dialog, the keyboard, a sheet of throws, and the page's set-up, which starts
// the first session).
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
      // Said again only when the place changes, so that a screen reader does not repeat it every 2 s.
      const status = "Waiting for a place: number " + reply.data.position + " in line";
      if ($("status").textContent !== status) {
        $("status").textContent = status;
        showNotice(reply.data.message, "info");
        $("notice-restart").hidden = true;
      }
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
