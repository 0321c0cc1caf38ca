/*
 * Supplies the JavaScript that turns clicks, message boxes and drags in the page into shell calls.
 * The script first looks for window.__VANTREL__ and stops if it is there, so a second run adds no
 * second set of listeners. Its features share one helper, call, which posts JSON to the ipc scheme
 * and, when the status is not ok, throws the parsed error body. The plugin names it sends need a
 * row in the access policy's table, or the calls are refused.
 */
#include "shell/window/page_scripts.hpp"

namespace vantrel::shell {

// A press in a drag region is only remembered; dragging starts once the pointer has moved 2 pixels
// on either axis. From (100, 100), a move to (101, 101) does nothing and (102, 100) starts it. The
// press is cleared before the call, so one press starts one drag, and a move without the button
// held clears a press whose release was missed. The second press of a double click is ignored,
// leaving it to the maximise toggle. confirm gives a promise, which is truthy by itself, so page
// code must await it; a failed call counts as false.
const std::string& window_page_script() {
  static const std::string script = R"JS((() => {
  'use strict';
  if (window.__VANTREL__) return;
  const IPC = 'ipc://localhost';
  Object.defineProperty(window, '__VANTREL__', {
    value: Object.freeze({ ipcBase: IPC, assetBase: 'asset://localhost' }),
    writable: false,
    configurable: false,
  });

  const call = (name, args) =>
    fetch(IPC + '/' + encodeURIComponent(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args || {}),
    }).then(async (res) => {
      const text = await res.text();
      const value = text === '' ? null : JSON.parse(text);
      if (!res.ok) throw value;
      return value;
    });

  // Link opener: a link that would open a new window (or is clicked with
  // Ctrl or Shift) goes to the system's handler, for the four allowed schemes.
  const OPENABLE = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.composedPath().find(
      (n) => n instanceof Element && (n.localName === 'a' || n.localName === 'area') && n.hasAttribute('href'),
    );
    if (!link) return;
    const raw = typeof link.href === 'string' ? link.href : link.href && link.href.baseVal;
    if (!raw) return;
    if (!(link.getAttribute('target') === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let url;
    try {
      url = new URL(raw, document.baseURI);
    } catch (_) {
      return;
    }
    if (!OPENABLE.includes(url.protocol)) return;
    e.preventDefault();
    call('plugin:opener|open_url', { url: url.href }).catch((err) => console.error('Link öffnen fehlgeschlagen:', err));
  });

  // Native message boxes: alert does not wait, confirm answers a promise.
  window.alert = (message) => {
    call('plugin:dialog|message', { message: String(message === undefined ? '' : message) }).catch(() => {});
  };
  window.confirm = (message) =>
    call('plugin:dialog|message', {
      message: String(message === undefined ? '' : message),
      kind: 'warning',
      buttons: 'OkCancel',
    }).then((answer) => answer === true, () => false);

  // Drag region: pressing on a non-interactive part of an element marked
  // data-drag-region and moving drags the window; a double click toggles the
  // maximised state.
  const INTERACTIVE =
    'button, a, input, textarea, select, label, [role="button"], [role="tab"], ' +
    '[contenteditable=""], [contenteditable="true"], [tabindex]:not([tabindex="-1"])';
  const inRegion = (target) => {
    if (!(target instanceof Element)) return false;
    const region = target.closest('[data-drag-region]');
    if (!region) return false;
    const hit = target.closest(INTERACTIVE);
    return !(hit && region.contains(hit));
  };
  let press = null;
  document.addEventListener('mousedown', (e) => {
    press = null;
    if (e.button !== 0 || e.detail > 1 || !inRegion(e.target)) return;
    press = { x: e.screenX, y: e.screenY };
  });
  document.addEventListener('mousemove', (e) => {
    if (!press) return;
    if ((e.buttons & 1) === 0) {
      press = null;
      return;
    }
    if (Math.abs(e.screenX - press.x) < 2 && Math.abs(e.screenY - press.y) < 2) return;
    press = null;
    call('plugin:window|start_dragging').catch((err) => console.error('Fenster verschieben fehlgeschlagen:', err));
  });
  document.addEventListener('mouseup', () => {
    press = null;
  });
  document.addEventListener('dblclick', (e) => {
    if (e.button !== 0 || !inRegion(e.target)) return;
    call('plugin:window|internal_toggle_maximize').catch((err) => console.error('Maximieren fehlgeschlagen:', err));
  });
})();
)JS";
  // The text is built on the first call and lives until the program ends, so the reference may be
  // kept. Its origins are written out and must match kIpcOrigin and kAssetOrigin.
  return script;
}

}  // namespace vantrel::shell
