// Polling while the browser tab is visible: the task runs at once, then again `interval` ms
// after each run ends; a hidden tab asks nothing until it is shown again, and the returned
// stop ends it for good (the screen was left).
export function poll(task: () => Promise<void>, interval: () => number): () => void {
  let timer: number | undefined;
  let stopped = false;
  let running = false;

  const schedule = () => {
    window.clearTimeout(timer);
    timer = undefined;
    if (!stopped && document.visibilityState === "visible") timer = window.setTimeout(run, interval());
  };
  const run = async () => {
    if (stopped || running || document.visibilityState !== "visible") return;
    running = true;
    try {
      await task();
    } finally {
      running = false;
      schedule();
    }
  };
  const visibility = () => {
    if (document.visibilityState === "visible") void run();
    else {
      window.clearTimeout(timer);
      timer = undefined;
    }
  };
  document.addEventListener("visibilitychange", visibility);
  void run();
  return () => {
    stopped = true;
    window.clearTimeout(timer);
    document.removeEventListener("visibilitychange", visibility);
  };
}
