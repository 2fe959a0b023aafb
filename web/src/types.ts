// The JSON records the client reads from the API.

export interface User {
  id: number;
  username: string;
  display_name: string;
  email: string;
  role: string;
  role_label: string;
  must_change_password: boolean;
}

export interface LegalState {
  required: boolean;
  accepted_at?: string;
}

export interface Me {
  user: User;
  edition: "desktop" | "server";
  version: string;
  can: {
    see_sql: boolean;
    add_files: boolean;
    build_boards: boolean;
    draft_dictionary: boolean;
    admin: boolean;
    see_activity: boolean;
  };
  voice_enabled: boolean;
  welcome: boolean;
  legal: LegalState;
}

export interface Brand {
  id: string;
  product: string;
  product_versioned: string;
  short_name: string;
  company: string;
  logo_url?: string;
  css_url?: string;
  default: boolean;
}

export interface Unit {
  kind: string;
  currency?: string;
  style?: string;
  decimals?: number;
}

export interface Series {
  name: string;
  values: (number | null)[];
}

export interface Tile {
  label: string;
  value: number | null;
  text: string;
  delta?: string;
  tone?: string;
}

export interface Step {
  label: string;
  value: number;
  kind: "start" | "up" | "down" | "end";
}

export interface Dot {
  label: string;
  start: number | null;
  end: number | null;
}

export interface BinCount {
  from: number;
  to: number;
  count: number;
}

export interface Point {
  label?: string;
  x: number;
  y: number;
  size?: number;
}

export interface Chart {
  type: string;
  title: string;
  unit?: Unit;
  categories?: string[];
  series?: Series[];
  highlight?: number;
  others?: boolean;
  tiles?: Tile[];
  steps?: Step[];
  dots?: Dot[];
  bins?: BinCount[];
  points?: Point[];
  x_unit?: Unit;
  size_unit?: Unit;
  x_label?: string;
  y_label?: string;
  size_label?: string;
  value_label?: string;
  category_label?: string;
  sample_data?: boolean;
}

export interface TableColumn {
  name: string;
  label: string;
  role: string;
  unit?: Unit;
  bars?: boolean;
}

export interface Table {
  columns: TableColumn[];
  rows: unknown[][];
  totals?: unknown[];
  others?: boolean;
}

export interface SummaryChip {
  label: string;
  value?: string;
  tone?: string;
}

export interface ReadChip {
  kind: string;
  index: number;
  label: string;
  detail?: string;
  from: string;
  from_label: string;
}

export interface Suggestion {
  label: string;
  kind: string;
  choices: unknown;
}

export interface AnswerCheck {
  key: string;
  message: string;
}

export interface ResultColumn {
  name: string;
  kind?: string;
  db_type?: string;
  masked?: boolean;
}

export interface Card {
  conversation_id: number;
  question_id: number;
  answer_id: number;
  result_id?: string;
  question: string;
  asked_by?: string;
  status: string;
  source?: { id: number; name: string; kind: string; plugin: string; from: string };
  choices?: Record<string, unknown> | null;
  reading?: ReadChip[];
  read_by?: string;
  fit_note?: string;
  headline: string;
  supporting?: string;
  summary_chips?: SummaryChip[];
  chart?: Chart | null;
  table?: Table | null;
  how?: string;
  sql?: string;
  columns?: ResultColumn[];
  rows?: unknown[][];
  row_count?: number;
  truncated?: boolean;
  notes?: string[];
  checks?: AnswerCheck[];
  ask_next?: Suggestion[];
  not_reviewed?: boolean;
  total_ms?: number;
  verified?: VerifiedBadge | null;
}

// Who approved the verified answer a card came from, and when.
export interface VerifiedBadge {
  id: number;
  by: string;
  at: string;
  checked_by: string;
  checked_at: string;
  question?: string;
  expert?: boolean;
  pending?: boolean;
}

// An answer as stored, when a conversation is opened again.
export interface StoredAnswer {
  id: number;
  question_id: number;
  source_id: number;
  sql?: string;
  headline: string;
  explanation: string;
  chart: Chart | string | null;
  summary_chips: SummaryChip[] | string | null;
  next_questions: Suggestion[] | string | null;
  status: string;
  error_code?: string;
  error_detail?: string;
  not_reviewed?: boolean;
  result_key?: string;
  row_count: number;
  truncated: boolean;
}

export interface Question {
  id: number;
  conversation_id: number;
  source_id: number;
  text: string;
  asked_by: string;
  created_at: string;
}

export interface ConversationItem {
  question: Question;
  answer: StoredAnswer | null;
  answers: number;
}

export interface ConversationRow {
  id: number;
  title: string;
  created_at: string;
  updated_at: string;
  questions: number;
}

export interface SourceRow {
  id: number;
  name: string;
  plugin: string;
  status: string;
  kind?: string;
  tables?: number;
  columns?: number;
  rows?: number;
}
