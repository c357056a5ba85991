// The playground's page: the dialog's items as real controls, built from the state the server sends, named,
// ordered and laid out as it says; numbers read as people type them. (See playground.js.)
"use strict";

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
