// Requests to the Manager's API: JSON in and out, the state-change header on every method but
// GET, the error body read into an ApiError, and a 401 sending the page back to sign-in.

const kBase = "/manager/api/";

export class ApiError extends Error {
  constructor(
    message: string,
    readonly status = 0,
    readonly code = "",
    readonly detail = "",
    readonly requestId = "",
  ) {
    super(message);
  }
}

// Called on a 401 from any route but the sign-in ones; set by the page once.
let signedOut: () => void = () => {};
export function onSignedOut(handler: () => void): void {
  signedOut = handler;
}

const kSignInRoutes = new Set(["me", "login", "logout", "password"]);

function headers(method: string, contentType?: string): Record<string, string> {
  const out: Record<string, string> = { Accept: "application/json" };
  if (method !== "GET") out["X-KS-Manager"] = "1";
  if (contentType) out["Content-Type"] = contentType;
  return out;
}

function failure(route: string, status: number, text: string, requestId: string): ApiError {
  type Body = { code?: string; message?: string; detail?: string };
  let body: Body = {};
  try {
    const parsed = JSON.parse(text) as { error?: Body };
    body = parsed.error ?? {};
  } catch {
    return new ApiError("the answer could not be read", status, "", "", requestId);
  }
  if (status === 401 && !kSignInRoutes.has(route.split("?")[0])) signedOut();
  return new ApiError(
    body.message || `the Manager answered ${status}`,
    status,
    body.code ?? "",
    body.detail ?? "",
    requestId,
  );
}

function parse<T>(text: string, status: number): T {
  if (text === "") return {} as T;
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new ApiError("the answer could not be read", status);
  }
}

export async function request<T>(method: string, route: string, body?: unknown): Promise<T> {
  let reply: Response;
  try {
    reply = await fetch(kBase + route, {
      method,
      credentials: "same-origin",
      headers: headers(method, body === undefined ? undefined : "application/json"),
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch {
    throw new ApiError("no answer from the Manager");
  }
  const text = await reply.text();
  if (!reply.ok) throw failure(route, reply.status, text, reply.headers.get("X-Request-Id") ?? "");
  return parse<T>(text, reply.status);
}

export const get = <T>(route: string) => request<T>("GET", route);
export const post = <T>(route: string, body: unknown = {}) => request<T>("POST", route, body);
export const del = <T>(route: string) => request<T>("DELETE", route);
export const put = <T>(route: string, body: unknown) => request<T>("PUT", route, body);

// Sends `body` as it is (a file or a form), reporting the share sent from 0 to 1.
export function upload<T>(route: string, body: Blob | FormData, progress: (share: number) => void): Promise<T> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", kBase + route);
    xhr.withCredentials = true;
    const contentType = body instanceof FormData ? undefined : "application/zip";
    for (const [name, value] of Object.entries(headers("POST", contentType))) xhr.setRequestHeader(name, value);
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) progress(event.loaded / event.total);
    };
    xhr.onerror = () => reject(new ApiError("no answer from the Manager"));
    xhr.onload = () => {
      if (xhr.status < 200 || xhr.status >= 300) {
        reject(failure(route, xhr.status, xhr.responseText, xhr.getResponseHeader("X-Request-Id") ?? ""));
        return;
      }
      progress(1);
      try {
        resolve(parse<T>(xhr.responseText, xhr.status));
      } catch (error) {
        reject(error);
      }
    };
    xhr.send(body);
  });
}

// The address of a download under the API, with its query keys.
export function apiLink(route: string, query: Record<string, string> = {}): string {
  const search = new URLSearchParams(Object.entries(query).filter(([, v]) => v !== "")).toString();
  return kBase + route + (search ? `?${search}` : "");
}

export function errorText(error: unknown): string {
  if (error instanceof ApiError) {
    const parts = [error.code ? `${error.code}: ${error.message}` : error.message];
    if (error.detail) parts.push(`(${error.detail})`);
    return parts.join(" ");
  }
  return error instanceof Error ? error.message : String(error);
}
