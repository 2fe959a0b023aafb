// The API client: JSON requests with the state-change header, coded errors as ApiError, and
// uploads with progress. Every call goes to this server only (same origin, session cookie).
import { noteTabHeader, tabKeyNow } from "./tab";

export class ApiError extends Error {
  constructor(
    readonly code: string,
    readonly status: number,
    message: string,
    readonly detail = "",
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }

  // The text shown to people: the meaning, then what exactly went wrong.
  get text(): string {
    const meaning = capitalise(this.message);
    if (!this.detail) return meaning;
    // Some details already open with the meaning; it is not repeated then.
    if (this.detail.toLowerCase().startsWith(this.message.toLowerCase())) return capitalise(this.detail);
    return `${meaning}: ${this.detail}`;
  }
}

function capitalise(text: string): string {
  return text ? text[0].toUpperCase() + text.slice(1) : text;
}

const kUnreachable = "The server cannot be reached. Check your connection and try again.";

// Codes after which the page must go elsewhere (sign in again, change password, accept terms).
type Redirector = (error: ApiError) => void;
let redirector: Redirector | null = null;
export function onSessionProblem(handler: Redirector): void {
  redirector = handler;
}
const kSessionCodes = new Set(["KS3-1001", "KS3-1004", "KS3-1019"]);

function errorFrom(status: number, body: unknown): ApiError {
  const error = (body as { error?: Record<string, unknown> } | null)?.error;
  if (error && typeof error.code === "string") {
    return new ApiError(
      error.code,
      status,
      String(error.message ?? "the request failed"),
      typeof error.detail === "string" ? error.detail : "",
      (error.extra as Record<string, unknown>) ?? {},
    );
  }
  return new ApiError(`HTTP ${status}`, status, `the server answered with status ${status}`);
}

function report(error: ApiError): ApiError {
  if (kSessionCodes.has(error.code) && redirector) redirector(error);
  return error;
}

export interface RequestOptions {
  signal?: AbortSignal;
  // Session problems are reported to the page unless the caller handles them itself.
  quiet?: boolean;
}

export async function api<T>(method: string, path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
  const headers: Record<string, string> = { Accept: "application/json" };
  if (method !== "GET" && method !== "HEAD") headers["X-KS"] = "1";
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (tabKeyNow()) headers["X-KS-Tab"] = tabKeyNow();
  let response: Response;
  try {
    response = await fetch(path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: "same-origin",
      signal: options.signal,
    });
  } catch (e) {
    if (e instanceof DOMException && e.name === "AbortError") throw e;
    throw new ApiError("network", 0, kUnreachable);
  }
  noteTabHeader(response.headers.get("X-KS-Tab"));
  const parsed: unknown = await response.json().catch(() => null);
  if (!response.ok) {
    const error = errorFrom(response.status, parsed);
    throw options.quiet ? error : report(error);
  }
  return parsed as T;
}

export const get = <T>(path: string, options?: RequestOptions) => api<T>("GET", path, undefined, options);
export const post = <T>(path: string, body?: unknown, options?: RequestOptions) =>
  api<T>("POST", path, body ?? {}, options);

// Fetches a file (a GET whose answer is not JSON); a refusal comes as the ApiError of its JSON.
export async function fetchFile(path: string): Promise<Response> {
  let response: Response;
  try {
    response = await fetch(path, { credentials: "same-origin" });
  } catch {
    throw new ApiError("network", 0, kUnreachable);
  }
  if (!response.ok) throw report(errorFrom(response.status, await response.json().catch(() => null)));
  return response;
}

// Sends a multipart form, or a file as the whole body; `progress` receives the fraction of the
// body sent (0 to 1).
export function upload<T>(
  path: string,
  form: FormData | Blob,
  progress: (fraction: number) => void,
  signal?: AbortSignal,
): Promise<T> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("POST", path);
    request.setRequestHeader("X-KS", "1");
    request.setRequestHeader("Accept", "application/json");
    if (tabKeyNow()) request.setRequestHeader("X-KS-Tab", tabKeyNow());
    request.responseType = "json";
    request.upload.onprogress = (event) => {
      if (event.lengthComputable) progress(event.loaded / event.total);
    };
    request.onload = () => {
      if (request.status >= 200 && request.status < 300) resolve(request.response as T);
      else reject(report(errorFrom(request.status, request.response)));
    };
    request.onerror = () => reject(new ApiError("network", 0, kUnreachable));
    request.onabort = () => reject(new DOMException("the upload was cancelled", "AbortError"));
    signal?.addEventListener("abort", () => request.abort());
    request.send(form);
  });
}

export function errorText(error: unknown): string {
  if (error instanceof ApiError) return error.text;
  if (error instanceof Error) return error.message;
  return String(error);
}
