// The network map and its check results as the application and the Manager answer them.

export type Direction = "inbound" | "outbound" | "local" | "setup";

export interface Flow {
  id: string;
  direction: Direction;
  from: string;
  to: string;
  host?: string;
  port?: number;
  proto: string;
  service: string;
  encryption?: string;
  plain?: boolean;
  purpose: string;
  where?: string;
  note?: string;
  url?: string;
  checkable?: boolean;
  optional?: boolean;
}

export interface NetworkMap {
  edition: string;
  flows: Flow[];
  not_needed: string[];
  proxy?: string;
  allow: string[];
  partial?: boolean;
  this_computer?: string[];
}

export interface CheckResult {
  id: string;
  ok: boolean;
  ms: number;
  address?: string;
  detail: string;
  intercepted?: boolean;
}

export const kDirections: Direction[] = ["inbound", "outbound", "local", "setup"];
