// Pauses the page's looping animations while nobody can see them: the window
// hidden (minimised, another workspace) or not the focused window. The theme
// holds them still under the class set here.
export const PAUSED_CLASS = 'motion-paused';

export function pauseMotionWhenUnseen(doc: Document = document, win: Window = window): void {
  const update = () => doc.documentElement.classList.toggle(PAUSED_CLASS, doc.hidden || !doc.hasFocus());
  doc.addEventListener('visibilitychange', update);
  win.addEventListener('focus', update);
  win.addEventListener('blur', update);
  update();
}
