// The open book's identity: its file and the business name stored in it.
import { request } from "./client";

export interface CompanyInfo {
  name: string;
  path: string;
  business_name: string;
}

export function getCompany(): Promise<CompanyInfo> {
  return request("GET", "/company");
}

export function updateCompany(businessName: string): Promise<CompanyInfo> {
  return request("PUT", "/company", { business_name: businessName });
}
