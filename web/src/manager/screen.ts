// A screen of the console: drawn into `root`, it returns what ends its polling when it is left.
export interface Screen {
  path: string;
  title: string;
  show(root: HTMLElement): (() => void) | void;
}
