// The open book's identity, switching books, finding book files and the backup download.
import { queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { request, requestFile } from "./client";
import { companyKeys } from "./keys";
import { invalidateAll, useChange } from "./query-client";
import { downloadName } from "../lib/books";
import { saveDownload } from "../lib/download";
import { pathKey, pathQueryValue, type PathRef } from "../lib/paths";

// Each `path` (and `parent`) comes with `<key>_b64`, its exact bytes, when those are not UTF-8.
export interface CompanyInfo {
  name: string;
  path: string;
  path_b64?: string;
  business_name: string;
}

export interface RecentBookEntry {
  path: string;
  path_b64?: string;
  name: string;
  opened_at: string;
  active: boolean;
  exists: boolean;
}

export interface BookFile {
  name: string;
  path: string;
  path_b64?: string;
  active: boolean;
}

export interface BrowseEntry {
  name: string;
  is_dir: boolean;
  path: string;
  path_b64?: string;
  active?: boolean;
}

export interface BrowseResponse {
  path: string;
  path_b64?: string;
  parent: string;
  parent_b64?: string;
  entries: BrowseEntry[];
}

// The "_b64" members, when given, carry the exact bytes in place of the text.
export interface OpenBookRequest {
  path: string;
  path_b64?: string;
  // A book whose chart of accounts a new book starts with; the default chart when absent.
  copy_accounts_from?: string;
  copy_accounts_from_b64?: string;
}

export function getCompany(): Promise<CompanyInfo> {
  return request("GET", "/company");
}

export function updateCompany(businessName: string): Promise<CompanyInfo> {
  return request("PUT", "/company", { business_name: businessName });
}

export function openCompany(book: OpenBookRequest): Promise<CompanyInfo> {
  return request("POST", "/company/open", book);
}

function dirQuery(dir?: PathRef): string {
  return dir && dir.path !== "" ? `?dir=${pathQueryValue(dir)}` : "";
}

export function listBooks(dir?: PathRef): Promise<BookFile[]> {
  return request("GET", `/company/books${dirQuery(dir)}`);
}

// Without a folder the server shows the open book's folder.
export function browse(dir?: PathRef): Promise<BrowseResponse> {
  return request("GET", `/company/browse${dirQuery(dir)}`);
}

// Null when the server cannot read its list of recent books.
export function recentBooks(): Promise<RecentBookEntry[] | null> {
  return request("GET", "/company/recent");
}

// Answers the name the backup was saved under.
export async function downloadBackup(): Promise<string> {
  const file = await requestFile("/company/backup");
  const name = downloadName(file.disposition);
  saveDownload(file.blob, name);
  return name;
}

export function companyQuery() {
  return queryOptions({ queryKey: companyKeys.info(), queryFn: getCompany });
}

export function recentBooksQuery() {
  return queryOptions({ queryKey: companyKeys.recentBooks(), queryFn: recentBooks });
}

// An empty path is the open book's folder.
export function browseQuery(dir: PathRef) {
  return queryOptions({ queryKey: companyKeys.browse(pathKey(dir)), queryFn: () => browse(dir) });
}

// The business name shows only in the company's own answer.
export function useRenameCompany() {
  return useChange(updateCompany, [companyKeys.info()]);
}

// Opening or creating a book. Nothing cached describes the other book, so everything is fetched again.
export function useOpenBook() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: openCompany,
    onSuccess: () => {
      void invalidateAll(queryClient);
    },
  });
}

// A backup changes nothing on the server, so nothing reloads.
export function useDownloadBackup() {
  return useMutation({ mutationFn: downloadBackup });
}
